#include "loggers/hamlog_link.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "panel/panel_types.h"
#include "platform/folder_name.h"
#include "protocols/mode_table.h"
#include "protocols/number_text.h"

namespace tavro {
namespace {

// Mode of the link -> mode HAMLOG is sent, tried in this order; anything else goes as "SSB".
// LSB and USB are handled before the table, as they depend on the log option.
struct ModeRule {
  std::string_view mode;
  std::string_view sent;
};
constexpr std::array<ModeRule, 8> kHamlogModes = {{
    {"AM", "AM"},
    {"CW", "CW"},
    {"CW-R", "CW"},
    {"RTTY", "RTTY"},
    {"RTTY-R", "RTTY"},
    {"PSK", "PSK"},
    {"PSK-R", "PSK"},
    {"FM", "FM"},
}};
constexpr std::string_view kOtherModes = "SSB";

// The modes HAMLOG may answer that the link takes over.
constexpr std::array<std::string_view, 9> kAcceptedModes = {"LSB", "USB", "CW",  "RTTY", "PSK",
                                                            "FM",  "AM",  "FT8", "FT4"};

// Added before formatting, so a value a hair under a 10 Hz step is not shown one step low.
constexpr double kRoundingNudge = 0.0000001;
// The highest frequency any part of the link can hold, in MHz.
constexpr double kHighestMHz = static_cast<double>(kMaxFreq10Hz / kUnitsPerMHz);

bool IsLsbOrUsb(std::string_view mode) { return mode == "LSB" || mode == "USB"; }

// Whether the text starts (after white space) with a decimal number as strtod would read one.
bool StartsWithNumber(std::string_view text) {
  std::size_t i = ScanNumberStart(text).digits;
  if (i < text.size() && text[i] == '.') ++i;
  return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

}  // namespace

std::string HamlogModeFor(std::string_view mode, bool logSsbAsLsbUsb) {
  if (IsLsbOrUsb(mode)) return std::string(logSsbAsLsbUsb ? mode : kOtherModes);
  for (const ModeRule& rule : kHamlogModes)
    if (rule.mode == mode) return std::string(rule.sent);
  return std::string(kOtherModes);
}

std::string KmwpcModeWord(std::string_view mode, bool logSsbAsLsbUsb) {
  if (!logSsbAsLsbUsb && IsLsbOrUsb(mode)) return std::string(kOtherModes);
  return std::string(mode);
}

bool IsAcceptedHamlogMode(std::string_view mode) {
  return std::find(kAcceptedModes.begin(), kAcceptedModes.end(), mode) != kAcceptedModes.end();
}

std::string FolderOf(std::string_view path) {
  // Windows names folders with '\', and accepts '/' as well.
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

HamlogLink::HamlogLink(IMessageBus& bus, LogOption logSsbAsLsbUsb)
    : m_bus(bus), m_logOption(std::move(logSsbAsLsbUsb)) {}

std::string HamlogLink::BufferText() const {
  return std::string(m_buffer.data(), ::strnlen(m_buffer.data(), m_buffer.size()));
}

std::size_t HamlogLink::CopyToBuffer(std::string_view text) {
  // A text with a zero byte in it ends there, as it would in the buffer.
  const std::size_t length =
      text.empty() ? 0 : std::min({text.size(), m_buffer.size() - 1, ::strnlen(text.data(), text.size())});
  if (length > 0) std::memcpy(m_buffer.data(), text.data(), length);
  m_buffer[length] = '\0';
  return length;
}

std::int64_t HamlogLink::Send(WindowHandle window, std::uint32_t code, std::size_t length) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_buffer.data());
  return m_bus.SendCopyData(window, code, {bytes, length},
                            [this](const CopyDataView& message) { OnCopyData(message); });
}

bool HamlogLink::Usable(WindowHandle window) { return m_bus.IsWindow(window) && m_bus.IsWindowVisible(window); }

void HamlogLink::OnCopyData(const CopyDataView& message) {
  if (message.bytes.size() > kLongestAnswer) {
    m_buffer[0] = '\0';
    return;
  }
  // An empty answer may come without any bytes behind it at all.
  if (!message.bytes.empty()) std::memcpy(m_buffer.data(), message.bytes.data(), message.bytes.size());
  m_buffer[message.bytes.size()] = '\0';
}

bool HamlogLink::FindHamlogWindow(WindowHandle window) {
  const auto process = m_bus.ProcessOf(window);
  if (!process || process->pid == 0) return true;
  if (!SameFolderName(FolderOf(process->executable), m_group->folder)) return true;
  m_hamlogWindow = window;
  return false;
}

WindowHandle HamlogLink::FindHamlogWindow() {
  m_hamlogWindow = kNoWindow;
  if (m_group == nullptr) return kNoWindow;
  for (WindowHandle window : m_bus.FindWindows(kHamlogClass))
    if (!FindHamlogWindow(window)) break;
  return m_hamlogWindow;
}

void HamlogLink::ReadHamlog(std::string& freq, std::string& mode) { Read(freq, mode); }

HamlogLink::ReadResult HamlogLink::Read(std::string& freq, std::string& mode, const std::function<bool()>& abandon) {
  if (m_group == nullptr || TrimText(m_group->folder).empty()) return ReadResult::Absent;
  const WindowHandle window = FindHamlogWindow();
  if (window == kNoWindow) return ReadResult::Absent;

  m_buffer[0] = '\0';
  if (!Usable(window)) return ReadResult::Absent;
  std::string newMode = mode;
  if (Send(window, kHamlogAskMode, 0) != 0) newMode = TrimText(BufferText());
  if (abandon && abandon()) return ReadResult::Abandoned;

  // From here a HAMLOG that vanishes, hangs, declines or answers no number gives nothing read:
  // both texts empty, so neither can pass for news, and never an unchecked mode or a 0 MHz.
  const auto nothingRead = [&] {
    freq.clear();
    mode.clear();
    return ReadResult::Answered;
  };
  m_buffer[0] = '\0';
  if (!Usable(window) || Send(window, kHamlogAskFreq, 0) == 0) return nothingRead();
  const std::string answer = BufferText();
  const double value = ParseDecimal(answer);
  // Only what a rig can be tuned to is taken: a number above zero that the link's 20 GHz holds,
  // judged as the 10 Hz text the rigs would get ("0.000004" would tune them to 0 Hz).
  if (!StartsWithNumber(answer) || !(value > 0.0 && value <= kHighestMHz)) return nothingRead();
  const double f = value + kRoundingNudge;
  const std::string text = TrimText(FormatFixed(f, 5) + "0");
  const double tuned = ParseDecimal(text);
  if (!(tuned > 0.0 && tuned <= kHighestMHz)) return nothingRead();

  freq = text;
  mode = std::string(ResolveSideband(newMode, f, kLoggerUpperSidebandFromMHz));
  if (!IsAcceptedHamlogMode(mode)) return nothingRead();
  return ReadResult::Answered;
}

void HamlogLink::WriteHamlog(std::string& freq, const std::string& mode) { Write(freq, mode); }

bool HamlogLink::Write(std::string& freq, const std::string& mode) {
  if (m_group == nullptr || TrimText(m_group->folder).empty()) return false;
  const WindowHandle window = FindHamlogWindow();
  if (window == kNoWindow) return false;

  std::size_t length = CopyToBuffer(HamlogModeFor(mode, LogSsbAsLsbUsb()));
  if (!Usable(window)) return false;
  if (!m_group->modeOff) Send(window, kHamlogSetMode, length);

  freq = TrimText(freq);
  length = CopyToBuffer(freq);
  if (!Usable(window)) return !m_group->modeOff;
  Send(window, kHamlogSetFreq, length);
  return true;
}

void HamlogLink::UpdateKMWpc(const std::string& freq, const std::string& mode) {
  if (m_group == nullptr || !m_group->kmwpc) return;
  const std::vector<WindowHandle> windows = m_bus.FindWindows(kKmwpcClass);
  if (windows.empty()) return;
  const std::size_t length = CopyToBuffer(KmwpcModeWord(mode, LogSsbAsLsbUsb()) + " " + freq);
  Send(windows.front(), kKmwpcSet, length + 1);  // KMWpc is sent the terminator too
}

}  // namespace tavro
