/*
 * Plays the radio's side of several serial protocols without doing any input or output itself.
 * Receive() feeds bytes to the assembler for the configured kind, which gathers them in m_partial
 * until a command is complete and then calls a handler. The handler reads m_partial, changes the
 * frequency, mode or clarifier state, logs a ReceivedCommand and queues a reply where the protocol
 * has one. Replies and log entries collect until TakeOutput() and TakeReceived() empty them.
 * SetFrequency(), SetMode() and SetClarifier() change the same state from the radio's side, as its
 * knobs would.
 */
#include "rigsim/sim_rig.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace tavro::rigsim {
namespace {

constexpr std::uint8_t kPreamble = 0xFE;    // CI-V frame start, sent twice
constexpr std::uint8_t kEndOfFrame = 0xFD;  // CI-V frame end
constexpr std::uint8_t kBroadcast = 0x00;   // CI-V "to everyone" address
constexpr std::uint8_t kCivOk = 0xFB;
constexpr std::uint8_t kCivNg = 0xFA;
constexpr std::uint8_t kCivTransceiveFreq = 0x00;
constexpr std::uint8_t kCivTransceiveMode = 0x01;
constexpr std::uint8_t kCivReadFreq = 0x03;
constexpr std::uint8_t kCivReadMode = 0x04;
constexpr std::uint8_t kCivSetFreq = 0x05;
constexpr std::uint8_t kCivSetMode = 0x06;
constexpr std::uint8_t kCivMisc = 0x1A;
constexpr std::uint8_t kCivSubDataMode = 0x06;  // 1A 06: data flag and filter
// Current radios (IC-7300 and later) read and set a VFO's frequency and mode directly; the first
// data byte names the VFO: 00 the selected one. 26 carries mode, data flag and filter.
constexpr std::uint8_t kCivVfoFreq = 0x25;
constexpr std::uint8_t kCivVfoMode = 0x26;  // 26 vfo mode data filter
constexpr std::uint8_t kCivSelectedVfo = 0x00;
// Also bounds m_partial when an end byte does not arrive.
constexpr std::size_t kCivMaxFrame = 64;  // longer than any frame this radio knows

constexpr std::size_t kBinaryCommandLength = 5;  // P1 P2 P3 P4 opcode
constexpr std::uint8_t kYaesu1SetFreq = 0x01;
constexpr std::uint8_t kYaesu1ReadStatus = 0x03;
constexpr std::uint8_t kYaesu1SetMode = 0x07;
constexpr std::uint8_t kYaesu2Clarifier = 0x09;
constexpr std::uint8_t kYaesu2SetFreq = 0x0A;
constexpr std::uint8_t kYaesu2SetMode = 0x0C;
constexpr std::uint8_t kYaesu2Status = 0x10;
constexpr std::uint8_t kYaesu2StatusCurrentVfo = 0x02;  // P4 of the status request
constexpr std::uint8_t kYaesu2ClarifierSet = 0xFF;      // P4: set the offset
constexpr std::uint8_t kYaesu2ClarifierTxOff = 0x80;    // P4: transmit clarifier off
constexpr std::uint8_t kYaesu2ClarifierTxOn = 0x81;     // P4: transmit clarifier on
constexpr std::size_t kYaesu2StatusLength = 16;
constexpr int kMaxClarifierHz = 9990;  // the clarifier knob's range, and what the status field holds

constexpr std::size_t kAsciiMaxCommand = 64;  // longer than any command this radio knows

// n must not exceed 18, the largest power of ten that a signed 64-bit integer holds; CheckConfig()
// keeps the configurable digit count within that.
std::int64_t Pow10(int n) {
  std::int64_t v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

// Two decimal digits from one packed byte; nullopt when a nibble is not a digit.
std::optional<int> FromBcd(std::uint8_t b) {
  // 0x47 splits into 4 and 7 and gives 47, while 0x4A is refused because its low nibble is ten.
  int hi = b >> 4;
  int lo = b & 0x0F;
  if (hi > 9 || lo > 9) return std::nullopt;
  return hi * 10 + lo;
}

std::uint8_t ToBcd(std::int64_t twoDigits) {
  // The argument must be 0..99; 47 becomes 0x47.
  return static_cast<std::uint8_t>(((twoDigits / 10) << 4) | (twoDigits % 10));
}

// Packed BCD, pairs of digits from the least significant one, in `count` bytes.
std::vector<std::uint8_t> BcdLeastFirst(std::int64_t value, int count) {
  // 14074000 in five bytes comes out as 00 40 07 14 00. Digits that do not fit in `count` bytes
  // are dropped, so callers must keep the value in range.
  std::vector<std::uint8_t> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(ToBcd(value % 100));
    value /= 100;
  }
  return out;
}

std::optional<std::int64_t> ValueOfBcdLeastFirst(std::span<const std::uint8_t> bytes) {
  std::int64_t value = 0;
  // Walks from the most significant byte down: 00 40 07 14 00 builds up 0, 14, 1407, 140740 and
  // 14074000. One bad nibble refuses the whole number, and an empty span counts as zero.
  for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
    auto pair = FromBcd(*it);
    if (!pair) return std::nullopt;
    value = value * 100 + *pair;
  }
  return value;
}

std::string Hex2(std::uint8_t b) {
  // Two digits and the terminating zero.
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02X", b);
  return buf;
}

// The modes that take a data flag on a radio with data modes.
bool TakesDataFlag(std::string_view base) { return base == "LSB" || base == "USB" || base == "AM" || base == "FM"; }

// "USB-D" -> "USB" when the radio has data modes and the base takes the flag.
std::optional<std::string_view> DataBase(std::string_view name, bool dataModes) {
  const std::string_view suffix = SimRig::kDataSuffix;
  // The length test comes first because the subtraction after it would wrap for a shorter name. It
  // also refuses the bare suffix, which has no base mode.
  if (!dataModes || name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
    return std::nullopt;
  const std::string_view base = name.substr(0, name.size() - suffix.size());
  if (!TakesDataFlag(base)) return std::nullopt;
  return base;
}

std::string ModeText(std::string_view name, std::optional<std::uint8_t> filter) {
  std::string text = "set-mode " + std::string(name);
  if (filter) text += " filter " + std::to_string(*filter);
  return text;
}

}  // namespace

std::string FormatReceivedLine(const ReceivedCommand& command, RigKind kind) {
  std::string line = "rx " + command.text + " [";
  // These two kinds speak text, so a frequency query prints as "rx read-freq [FA;]", with
  // unprintable bytes as \x and two hex digits. The other kinds print as hex bytes separated by
  // spaces.
  if (kind == RigKind::kYaesu3 || kind == RigKind::kKenwood) {
    for (std::uint8_t b : command.raw) {
      if (b >= 0x20 && b < 0x7F) {
        line += static_cast<char>(b);
      } else {
        line += "\\x" + Hex2(b);
      }
    }
  } else {
    for (std::size_t i = 0; i < command.raw.size(); ++i) {
      if (i > 0) line += ' ';
      line += Hex2(command.raw[i]);
    }
  }
  return line + "]";
}

std::optional<std::uint8_t> ParseCivAddress(std::string_view text) {
  // "94" and "0x94" both give 0x94. A lone "0x" keeps its prefix and then fails below, since
  // from_chars stops at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  // Two hex digits at most, so the value fits the byte it is cast to at the end.
  if (text.empty() || text.size() > 2) return std::nullopt;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // Checking the end pointer refuses text that is hex only at its start, such as "9G".
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

std::int64_t MaxFrequencyHz(RigKind kind, int yaesu3Digits) {
  switch (kind) {
    case RigKind::kIcom: return Pow10(10) - 1;              // ten BCD digits
    case RigKind::kYaesu1:
    case RigKind::kYaesu2: return Pow10(9) - 1;             // eight digits of 10 Hz
    case RigKind::kYaesu3: return Pow10(yaesu3Digits) - 1;  // the "FA" field
    case RigKind::kKenwood: return Pow10(11) - 1;           // eleven digits of hertz
  }
  return 0;
}

// Returns the reason a configuration cannot be used, or an empty string when it can. The
// constructor throws that text.
std::string CheckConfig(const RigSimConfig& config) {
  // The range leaves out the broadcast address and also keeps the framing bytes FD and FE from
  // being used as an address.
  if (config.kind == RigKind::kIcom && (config.civAddress == kBroadcast || config.civAddress >= 0xE0)) {
    return "CI-V address must be 01..DF";
  }
  // Tested for each kind, and before the frequency check, which passes the digit count on to
  // Pow10().
  if (config.yaesu3Digits < 1 || config.yaesu3Digits > 18) return "digit count must be 1..18";
  if (config.freqHz < 0 || config.freqHz > MaxFrequencyHz(config.kind, config.yaesu3Digits)) {
    return "frequency does not fit this radio";
  }
  // A data name such as "USB-D" is accepted through its base mode, so it does not need its own
  // entry among the radio's mode names.
  const bool dataForm = config.kind == RigKind::kIcom && DataBase(config.mode, config.icomDataModes).has_value();
  if (!dataForm && !KindKnowsMode(config.kind, config.mode)) {
    return "mode " + config.mode + " is unknown to a " + std::string(RigKindName(config.kind)) + " radio";
  }
  return {};
}

SimRig::SimRig(RigSimConfig config)
    : m_config(std::move(config)), m_freqHz(m_config.freqHz), m_mode(m_config.mode) {
  // Checked before the data suffix is split off, because CheckConfig() judges the name as
  // configured.
  if (auto fault = CheckConfig(m_config); !fault.empty()) throw std::invalid_argument(fault);
  if (const auto base = DataBase(m_mode, m_config.icomDataModes)) {
    // The base is a view into m_mode itself, so a separate string has to be built before m_mode is
    // overwritten.
    m_mode = std::string(*base);
    m_data = true;
  }
}

void SimRig::Receive(std::span<const std::uint8_t> bytes, SimClock::time_point now) {
  if (bytes.empty()) return;
  // Bytes of an unfinished command are given up once its first byte is too old, so they cannot
  // join a later command. CI-V is left out because its preamble marks a new start, and its
  // receiver does not set m_partialSince. The test runs when more bytes arrive, not on a timer.
  if (m_config.kind != RigKind::kIcom && !m_partial.empty() &&
      now - m_partialSince > kPartialCommandTimeout) {
    Record("noise", std::move(m_partial), now);
    // A moved-from vector has no promised contents, so it is emptied explicitly before new bytes
    // are added.
    m_partial.clear();
  }
  for (std::uint8_t b : bytes) {
    switch (m_config.kind) {
      case RigKind::kIcom: ReceiveIcom(b, now); break;
      case RigKind::kYaesu1:
      case RigKind::kYaesu2: ReceiveBinary(b, now); break;
      case RigKind::kYaesu3:
      case RigKind::kKenwood: ReceiveAscii(b, now); break;
    }
  }
  // Stray CI-V bytes left at the end of a batch become one "noise" entry instead of waiting for
  // the next batch.
  FlushNoise(now);
}

// A change made at the radio. False means the value does not fit and nothing changed; setting the
// current value again succeeds without a report. The Yaesu kinds send nothing here, so a
// controller finds the change by polling.
bool SimRig::SetFrequency(std::int64_t freqHz) {
  if (!FrequencyFits(freqHz)) return false;
  if (freqHz == m_freqHz) return true;
  m_freqHz = freqHz;
  if (m_config.kind == RigKind::kIcom) {
    // Sent to the broadcast address as command 00, the form a radio uses for news nobody asked
    // for.
    SendIcom(kBroadcast, kCivTransceiveFreq, BcdLeastFirst(m_freqHz, 5));
  }
  if (m_config.kind == RigKind::kKenwood && m_autoInfo != 0) Send(KenwoodFrequency());
  return true;
}

bool SimRig::SetMode(std::string_view name, std::optional<std::uint8_t> filter) {
  bool data = false;
  if (m_config.kind == RigKind::kIcom) {
    // From here on `name` is the base mode and the data part lives in `data`, which is how m_mode
    // and m_data store it.
    if (const auto base = DataBase(name, m_config.icomDataModes)) {
      name = *base;
      data = true;
    }
  }
  if (!KindKnowsMode(m_config.kind, name)) return false;
  // Filters are kept for ICOM radios alone; dropping the argument keeps it out of the comparison
  // below.
  if (m_config.kind != RigKind::kIcom) filter.reset();
  // A missing filter means "leave it", so it does not count as a change.
  if (name == m_mode && data == m_data && (!filter || filter == m_filter)) return true;
  m_mode = std::string(name);
  // The knob leaves data when it goes to a mode without a data form.
  m_data = data;
  if (filter) m_filter = filter;
  // This frame holds the base mode and the filter but not the data flag, so going from USB to
  // USB-D broadcasts the same mode byte as before.
  if (m_config.kind == RigKind::kIcom) SendIcom(kBroadcast, kCivTransceiveMode, IcomModeData());
  // A TS-590 reports the mode and its data flag when either changes.
  if (m_config.kind == RigKind::kKenwood && m_autoInfo != 0) Send(KenwoodMode() + KenwoodData());
  return true;
}

void SimRig::SetClarifier(int clarifierHz, bool transmitToo) {
  // Values beyond the knob's range are limited, not refused: 12000 becomes 9990. Nothing is sent;
  // the new offset shows up in the next status reply of a radio that has one.
  m_clarifierHz = std::clamp(clarifierHz, -kMaxClarifierHz, kMaxClarifierHz);
  m_clarifierTx = transmitToo;
}

// The exchange hands the bytes over and leaves an empty buffer, so no reply is delivered twice.
std::vector<std::uint8_t> SimRig::TakeOutput() { return std::exchange(m_output, {}); }

std::vector<ReceivedCommand> SimRig::TakeReceived() { return std::exchange(m_received, {}); }

void SimRig::Record(std::string text, std::vector<std::uint8_t> raw, SimClock::time_point now) {
  m_received.push_back(ReceivedCommand{std::move(text), std::move(raw), now});
}

void SimRig::FlushNoise(SimClock::time_point now) {
  if (m_noise.empty()) return;
  Record("noise", std::exchange(m_noise, {}), now);
}

void SimRig::Send(std::span<const std::uint8_t> bytes) {
  // Appending keeps replies in the order of their commands when one batch holds several.
  m_output.insert(m_output.end(), bytes.begin(), bytes.end());
}

void SimRig::Send(std::string_view text) {
  m_output.insert(m_output.end(), text.begin(), text.end());
}

void SimRig::SendIcom(std::uint8_t to, std::uint8_t command, std::span<const std::uint8_t> data) {
  // With address 94, answering E0 with FB gives FE FE E0 94 FB FD.
  std::vector<std::uint8_t> frame{kPreamble, kPreamble, to, m_config.civAddress, command};
  frame.insert(frame.end(), data.begin(), data.end());
  frame.push_back(kEndOfFrame);
  Send(frame);
}

std::vector<std::uint8_t> SimRig::IcomModeData() const {
  // The lookup result is used without a test, so m_mode must hold a base mode from the ICOM table.
  // That is why the data suffix is kept apart in m_data.
  std::vector<std::uint8_t> data{*ByteCodeForName(IcomModeCodes(), m_mode)};
  // Until a filter has been set the result is a single byte; callers that need a filter add one.
  if (m_filter) data.push_back(*m_filter);
  return data;
}

bool SimRig::FrequencyFits(std::int64_t freqHz) const {
  return freqHz >= 0 && freqHz <= MaxFrequencyHz(m_config.kind, m_config.yaesu3Digits);
}

// ---- ICOM CI-V ------------------------------------------------------------------------------

void SimRig::ReceiveIcom(std::uint8_t b, SimClock::time_point now) {
  // The length of m_partial is the state: below two the preamble is incomplete, at two it is
  // complete, and above that a frame is being collected.
  const std::size_t n = m_partial.size();
  if (n < 2) {
    if (b == kPreamble) {
      m_partial.push_back(b);
    } else {
      // A single FE followed by something else was no preamble, so both bytes count as noise, in
      // the order they came.
      m_noise.insert(m_noise.end(), m_partial.begin(), m_partial.end());
      m_noise.push_back(b);
      m_partial.clear();
    }
    return;
  }
  if (b == kPreamble) {
    if (n == 2) return;  // a longer preamble is allowed on the bus
    // A new frame starts inside the old one: the old one was broken off.
    FlushNoise(now);
    Record("bad-frame", std::exchange(m_partial, {}), now);
    // This FE is the first byte of the new preamble; a second one must follow before the frame is
    // collected.
    m_partial.push_back(b);
    return;
  }
  m_partial.push_back(b);
  if (b == kEndOfFrame) {
    // Logged before the frame is handled so the entries keep the order of the line.
    FlushNoise(now);
    HandleIcomFrame(now);
    m_partial.clear();
  } else if (m_partial.size() >= kCivMaxFrame) {
    // The frame is given up at 64 bytes without an end byte. What follows counts as noise until
    // the next FE FE.
    FlushNoise(now);
    Record("bad-frame", std::exchange(m_partial, {}), now);
  }
}

void SimRig::HandleIcomFrame(SimClock::time_point now) {
  const auto& f = m_partial;
  if (f.size() < 6) {  // FE FE to from cmd FD at the least
    Record("bad-frame", f, now);
    return;
  }
  const std::uint8_t to = f[2];
  const std::uint8_t from = f[3];
  const std::uint8_t command = f[4];
  // Five bytes stand before the data and the end byte after it. FE FE 94 E0 05 00 40 07 14 00 FD
  // has eleven bytes, which leaves five of data. The length check above keeps the subtraction from
  // wrapping.
  const std::span<const std::uint8_t> data(f.data() + 5, f.size() - 6);
  const bool addressed = to == m_config.civAddress;
  // A controller may speak for the radio by broadcasting with the radio's own address as sender.
  const bool ownBroadcast = to == kBroadcast && from == m_config.civAddress;
  if (!addressed && !ownBroadcast) {
    // Frames between other stations, and broadcasts sent under another address, are logged but get
    // no answer and change nothing.
    Record("ignored to=" + Hex2(to) + " from=" + Hex2(from) + " cmd=" + Hex2(command), f, now);
    return;
  }
  // A broadcast is not answered, and the configuration can turn OK and NG replies off. Replies to
  // read commands do not pass through here.
  auto answer = [&](std::uint8_t reply) {
    if (addressed && m_config.icomAcknowledge) SendIcom(from, reply, {});
  };
  // Commands 00 and 01 share their cases with 05 and 06 but are announcements, so they change the
  // state without an OK or NG.
  const bool confirmed = addressed && (command == kCivSetFreq || command == kCivSetMode);

  switch (command) {
    case kCivTransceiveFreq:
    case kCivSetFreq: {
      // Exactly five bytes, which is ten digits. The largest such number is also this radio's
      // limit, so no range check is needed.
      auto value = data.size() == 5 ? ValueOfBcdLeastFirst(data) : std::nullopt;
      if (!value) {
        Record("bad-freq", f, now);
        if (confirmed) answer(kCivNg);
        return;
      }
      m_freqHz = *value;
      Record("set-freq " + std::to_string(*value), f, now);
      if (confirmed) answer(kCivOk);
      return;
    }
    case kCivTransceiveMode:
    case kCivSetMode: {
      // The length is tested first because data[0] does not exist in an empty frame.
      const char* name = (data.size() == 1 || data.size() == 2) ? NameForByteCode(IcomModeCodes(), data[0])
                                                               : nullptr;
      if (!name) {
        Record(data.empty() ? "bad-mode" : "bad-mode " + Hex2(data[0]), f, now);
        if (confirmed) answer(kCivNg);
        return;
      }
      std::optional<std::uint8_t> filter;
      if (data.size() == 2) filter = data[1];
      m_mode = name;
      // The data flag survives a change between modes that can carry it: USB with data, set to
      // LSB, stays in data.
      if (!TakesDataFlag(m_mode)) m_data = false;
      if (filter) m_filter = filter;
      Record(ModeText(name, filter), f, now);
      if (confirmed) answer(kCivOk);
      return;
    }
    case kCivReadFreq:
      // A read with extra data, or one sent as a broadcast, leaves the switch and is logged as
      // unknown.
      if (addressed && data.empty()) {
        Record("read-freq", f, now);
        SendIcom(from, kCivReadFreq, BcdLeastFirst(m_freqHz, 5));
        return;
      }
      break;
    case kCivMisc:
      // Other subcommands, and radios without data modes, end up as unknown below.
      if (m_config.icomDataModes && addressed && !data.empty() && data[0] == kCivSubDataMode) {
        HandleIcomDataMode(data.subspan(1), from, addressed, now);
        return;
      }
      break;
    case kCivReadMode:
      if (addressed && data.empty()) {
        Record("read-mode", f, now);
        auto modeData = IcomModeData();
        if (modeData.size() == 1) modeData.push_back(0x01);  // the radio always names its filter here
        SendIcom(from, kCivReadMode, modeData);
        return;
      }
      break;
    case kCivVfoFreq:
      // Only the selected VFO is simulated; a request for another one is answered with NG as
      // unknown.
      if (addressed && !data.empty() && data[0] == kCivSelectedVfo) {
        // The VFO byte alone is a read, and the reply repeats it ahead of the five frequency
        // bytes.
        if (data.size() == 1) {
          Record("read-freq", f, now);
          std::vector<std::uint8_t> reply{kCivSelectedVfo};
          const auto bcd = BcdLeastFirst(m_freqHz, 5);
          reply.insert(reply.end(), bcd.begin(), bcd.end());
          SendIcom(from, kCivVfoFreq, reply);
          return;
        }
        // One VFO byte and five bytes of BCD.
        const auto value = data.size() == 6 ? ValueOfBcdLeastFirst(data.subspan(1)) : std::nullopt;
        if (!value) {
          Record("bad-freq", f, now);
          answer(kCivNg);
          return;
        }
        m_freqHz = *value;
        Record("set-freq " + std::to_string(*value), f, now);
        answer(kCivOk);
        return;
      }
      break;
    case kCivVfoMode:
      // A radio with data modes carries its data flag here too; one without reads and takes the
      // mode and filter alone, as Hamlib's backends of current radios use it.
      if (m_config.icomDataModes && addressed && !data.empty() && data[0] == kCivSelectedVfo) {
        HandleIcomVfoMode(data.subspan(1), from, addressed, now);
        return;
      }
      if (addressed && !data.empty() && data[0] == kCivSelectedVfo) {
        if (data.size() == 1) {
          Record("read-mode", f, now);
          const auto mode = IcomModeData();
          // Mode, data mode off, filter.
          SendIcom(from, kCivVfoMode, std::vector<std::uint8_t>{kCivSelectedVfo, mode[0], 0x00, m_filter.value_or(0x01)});
          return;
        }
        // The read case has returned, so data[1] exists. Two to four bytes are accepted: VFO,
        // mode, and optionally the data byte, which is not looked at here, and the filter.
        const char* name = data.size() <= 4 ? NameForByteCode(IcomModeCodes(), data[1]) : nullptr;
        if (!name) {
          Record("bad-mode " + Hex2(data[1]), f, now);
          answer(kCivNg);
          return;
        }
        std::optional<std::uint8_t> filter;
        if (data.size() == 4) filter = data[3];
        m_mode = name;
        if (filter) m_filter = filter;
        Record(ModeText(name, filter), f, now);
        answer(kCivOk);
        return;
      }
      break;
    default:
      break;
  }
  // Each case that leaves the switch with break lands here, so a known command in an unsupported
  // form is refused like an unknown one.
  Record("unknown cmd=" + Hex2(command), f, now);
  answer(kCivNg);
}

void SimRig::HandleIcomDataMode(std::span<const std::uint8_t> data, std::uint8_t from, bool addressed,
                                SimClock::time_point now) {
  const auto& f = m_partial;
  // `data` begins after the subcommand byte, so an empty span is a read.
  if (data.empty()) {
    Record("read-data", f, now);
    // Flags 01 to 03 are all stored as on, so a radio set with 03 reads back as 01.
    const std::uint8_t flag = m_data ? 0x01 : 0x00;
    // With data off the reply names filter 00 whatever m_filter holds.
    const std::uint8_t filter = m_data ? m_filter.value_or(0x01) : 0x00;
    SendIcom(from, kCivMisc, std::vector<std::uint8_t>{kCivSubDataMode, flag, filter});
    return;
  }
  const bool on = data[0] != 0x00;
  // The flag takes values 00..03 and exists only beside SSB, AM and FM.
  if (data.size() > 2 || data[0] > 0x03 || (on && !TakesDataFlag(m_mode))) {
    Record("bad-data", f, now);
    if (addressed && m_config.icomAcknowledge) SendIcom(from, kCivNg, {});
    return;
  }
  m_data = on;
  // 1A 06 01 02 turns data on and selects filter 2. A missing or zero filter keeps the old one,
  // and so does turning data off.
  if (on && data.size() == 2 && data[1] != 0x00) m_filter = data[1];
  Record(on ? "set-data on" : "set-data off", f, now);
  if (addressed && m_config.icomAcknowledge) SendIcom(from, kCivOk, {});
}

void SimRig::HandleIcomVfoMode(std::span<const std::uint8_t> data, std::uint8_t from, bool addressed,
                               SimClock::time_point now) {
  const auto& f = m_partial;
  if (data.empty()) {
    Record("read-vfo-mode", f, now);
    SendIcom(from, kCivVfoMode,
             std::vector<std::uint8_t>{kCivSelectedVfo, *ByteCodeForName(IcomModeCodes(), m_mode),
                                       static_cast<std::uint8_t>(m_data ? 0x01 : 0x00), m_filter.value_or(0x01)});
    return;
  }
  const char* name = NameForByteCode(IcomModeCodes(), data[0]);
  // A frame without the data byte turns data off, unlike command 06, which leaves the flag alone
  // where the mode can carry it.
  const bool on = data.size() >= 2 && data[1] != 0x00;
  if (name == nullptr || data.size() > 3 || (on && !TakesDataFlag(name))) {
    Record("bad-mode", f, now);
    if (addressed && m_config.icomAcknowledge) SendIcom(from, kCivNg, {});
    return;
  }
  m_mode = name;
  m_data = on;
  std::optional<std::uint8_t> filter;
  if (data.size() == 3) filter = m_filter = data[2];
  // The text is built from Mode() after both fields are set, so it describes the new state.
  Record(ModeText(Mode(), filter), f, now);
  if (addressed && m_config.icomAcknowledge) SendIcom(from, kCivOk, {});
}

// ---- YAESU binary ---------------------------------------------------------------------------

void SimRig::ReceiveBinary(std::uint8_t b, SimClock::time_point now) {
  // The time of the first byte, against which Receive() measures the time-out.
  if (m_partial.empty()) m_partialSince = now;
  m_partial.push_back(b);
  // These commands have no start or end mark, just a length of five. After a lost byte the
  // following ones would be cut in the wrong place, which the time-out in Receive() puts right
  // after a pause.
  if (m_partial.size() < kBinaryCommandLength) return;
  if (m_config.kind == RigKind::kYaesu1) {
    HandleYaesu1(now);
  } else {
    HandleYaesu2(now);
  }
  m_partial.clear();
}

void SimRig::HandleYaesu1(SimClock::time_point now) {
  const auto& c = m_partial;
  switch (c[4]) {
    case kYaesu1ReadStatus: {
      Record("read-status", c, now);
      // The reply counts in 10 Hz steps: 14074000 Hz becomes 1407400, then 00 74 40 01, sent
      // reversed as 01 40 74 00. The last digit of hertz is lost.
      auto bcd = BcdLeastFirst(m_freqHz / 10, 4);
      std::vector<std::uint8_t> reply(bcd.rbegin(), bcd.rend());  // most significant first
      reply.push_back(*ByteCodeForName(Yaesu1ModeCodes(), m_mode));
      Send(reply);
      return;
    }
    case kYaesu1SetFreq: {
      // This family sends the most significant pair first, so the bytes are turned round for the
      // shared decoder. 01 40 74 00 gives 1407400, or 14074000 Hz.
      std::array<std::uint8_t, 4> leastFirst{c[3], c[2], c[1], c[0]};
      auto value = ValueOfBcdLeastFirst(leastFirst);
      if (!value) {
        // This family has no refusal message; a bad command shows up in the log alone and the
        // state stays as it was.
        Record("bad-freq", c, now);
        return;
      }
      m_freqHz = *value * 10;
      Record("set-freq " + std::to_string(m_freqHz), c, now);
      return;
    }
    case kYaesu1SetMode: {
      const char* name = NameForByteCode(Yaesu1ModeCodes(), c[0]);
      if (!name) {
        Record("bad-mode " + Hex2(c[0]), c, now);
        return;
      }
      m_mode = name;
      Record(ModeText(name, std::nullopt), c, now);
      return;
    }
    default:
      Record("unknown op=" + Hex2(c[4]), c, now);
  }
}

void SimRig::HandleYaesu2(SimClock::time_point now) {
  const auto& c = m_partial;
  switch (c[4]) {
    case kYaesu2Status:
      if (c[3] == kYaesu2StatusCurrentVfo) {
        Record("read-status", c, now);
        // Bytes not filled in below stay zero.
        std::array<std::uint8_t, kYaesu2StatusLength> status{};
        // One hertz is 8/5 steps, and adding 2 before the division rounds to the nearest step: 1
        // Hz is 1.6 steps and gives 2. 14074000 Hz gives 22518400, sent as 01 57 9A 80.
        const auto units = static_cast<std::uint32_t>((m_freqHz * 8 + 2) / 5);  // 0.625 Hz steps
        status[1] = static_cast<std::uint8_t>(units >> 24);
        status[2] = static_cast<std::uint8_t>(units >> 16);
        status[3] = static_cast<std::uint8_t>(units >> 8);
        status[4] = static_cast<std::uint8_t>(units);
        // Same steps, but signed in two's complement: 100 Hz is 160, sent as 00 A0, and -100 Hz is
        // sent as FF 60.
        const auto clar = static_cast<std::int16_t>(m_clarifierHz * 8 / 5);
        status[5] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(clar) >> 8);
        status[6] = static_cast<std::uint8_t>(clar);
        const StatusModeCode* mode = StatusCodeForName(m_mode);
        status[7] = mode->modeByte;
        status[8] = mode->flag ? 0x80 : 0x00;
        status[9] = m_clarifierTx ? 0x01 : 0x00;
        Send(status);
        return;
      }
      break;
    case kYaesu2SetFreq: {
      // Unlike the other binary family, the least significant pair comes first: 00 74 40 01 is
      // 14074000 Hz.
      auto value = ValueOfBcdLeastFirst(std::span(c.data(), 4));
      if (!value) {
        Record("bad-freq", c, now);
        return;
      }
      m_freqHz = *value * 10;
      Record("set-freq " + std::to_string(m_freqHz), c, now);
      return;
    }
    case kYaesu2SetMode: {
      // The mode code is in the fourth byte here, not in the first.
      const char* name = NameForByteCode(Yaesu2SetModeCodes(), c[3]);
      if (!name) {
        Record("bad-mode " + Hex2(c[3]), c, now);
        return;
      }
      m_mode = name;
      Record(ModeText(name, std::nullopt), c, now);
      return;
    }
    case kYaesu2Clarifier:
      if (c[3] == kYaesu2ClarifierSet) {
        // Two BCD bytes in 10 Hz steps, least significant first, then a sign byte of 00 or FF. 50
        // 01 FF gives 150, then 1500, then -1500 Hz.
        auto size = ValueOfBcdLeastFirst(std::span(c.data(), 2));
        if (!size || (c[2] != 0x00 && c[2] != 0xFF)) {
          Record("bad-clarifier", c, now);
          return;
        }
        m_clarifierHz = static_cast<int>(*size * 10) * (c[2] == 0xFF ? -1 : 1);
        char text[48];
        std::snprintf(text, sizeof text, "clarifier-offset %+d", m_clarifierHz);
        Record(text, c, now);
        return;
      }
      if (c[3] == kYaesu2ClarifierTxOff || c[3] == kYaesu2ClarifierTxOn) {
        // Switches the transmit side alone; the offset keeps its value.
        m_clarifierTx = c[3] == kYaesu2ClarifierTxOn;
        Record(m_clarifierTx ? "clarifier-tx on" : "clarifier-tx off", c, now);
        return;
      }
      break;
    default:
      break;
  }
  Record("unknown op=" + Hex2(c[4]), c, now);
}

// ---- YAESU ASCII ----------------------------------------------------------------------------

void SimRig::ReceiveAscii(std::uint8_t b, SimClock::time_point now) {
  if (m_partial.empty()) m_partialSince = now;
  m_partial.push_back(b);
  // The semicolon stays in m_partial so the log shows the command as received. A lone semicolon
  // reaches the handler as an empty command and is refused.
  if (b == ';') {
    if (m_config.kind == RigKind::kKenwood) {
      HandleKenwood(now);
    } else {
      HandleYaesu3(now);
    }
    m_partial.clear();
  } else if (m_partial.size() >= kAsciiMaxCommand) {
    // Without a semicolon the text is dropped at 64 bytes and no reply is sent. The bytes after it
    // start a new command.
    Record("noise", std::exchange(m_partial, {}), now);
  }
}

void SimRig::HandleYaesu3(SimClock::time_point now) {
  // A view into m_partial, valid because the buffer is not touched until the handler has returned;
  // Record() gets a copy.
  const std::string_view text(reinterpret_cast<const char*>(m_partial.data()), m_partial.size());
  const std::string_view body = text.substr(0, text.size() - 1);
  auto refuse = [&](std::string what) {
    Record(std::move(what), m_partial, now);
    Send(std::string_view("?;"));
  };

  // The exact match is the query and has to come before the prefix test, which would take it for a
  // set command without digits.
  if (body == "FA") {
    Record("read-freq", m_partial, now);
    char reply[40];
    // Padded with zeros to the configured width: 14074000 is "FA14074000;" with eight digits and
    // "FA014074000;" with nine.
    std::snprintf(reply, sizeof reply, "FA%0*lld;", m_config.yaesu3Digits,
                  static_cast<long long>(m_freqHz));
    Send(std::string_view(reply));
    return;
  }
  if (body.starts_with("FA")) {
    const std::string_view digits = body.substr(2);
    bool allDigits = !digits.empty();
    for (char ch : digits) allDigits = allDigits && std::isdigit(static_cast<unsigned char>(ch));
    // The digit count must match exactly. That also keeps the number within this radio's limit and
    // within 64 bits, so the conversion below needs no check.
    if (!allDigits || digits.size() != static_cast<std::size_t>(m_config.yaesu3Digits)) {
      refuse("bad-freq");
      return;
    }
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    m_freqHz = value;
    Record("set-freq " + std::to_string(value), m_partial, now);
    return;
  }
  if (body == "MD0") {
    Record("read-mode", m_partial, now);
    Send("MD0" + std::string(1, *CharCodeForName(m_mode)) + ";");
    return;
  }
  // Three letters of command and one mode character; other lengths are refused as unknown.
  if (body.size() == 4 && body.starts_with("MD0")) {
    const char* name = NameForCharCode(body[3]);
    if (!name) {
      refuse("bad-mode " + std::string(1, body[3]));
      return;
    }
    m_mode = name;
    Record(ModeText(name, std::nullopt), m_partial, now);
    return;
  }
  refuse("unknown");
}

// ---- Kenwood ASCII (a TS-590SG) ------------------------------------------------------------

std::string SimRig::KenwoodFrequency() const {
  char text[24];
  // Eleven digits, so 14074000 gives "FA00014074000;".
  std::snprintf(text, sizeof text, "FA%011lld;", static_cast<long long>(m_freqHz));
  return text;
}

std::string SimRig::KenwoodMode() const {
  return "MD" + std::string(1, KenwoodCodeForName(m_mode)->code) + ";";
}

// On this radio the data state is part of the mode name and comes from its table entry, not from
// m_data.
std::string SimRig::KenwoodData() const { return KenwoodCodeForName(m_mode)->data ? "DA1;" : "DA0;"; }

void SimRig::HandleKenwood(SimClock::time_point now) {
  const std::string_view text(reinterpret_cast<const char*>(m_partial.data()), m_partial.size());
  // Line ends between commands are not part of them.
  std::string_view body = text.substr(0, text.size() - 1);
  while (!body.empty() && (body.front() == '\r' || body.front() == '\n' || body.front() == ' ')) body.remove_prefix(1);
  // Lower-case commands are accepted, while the log keeps the bytes as they were sent.
  std::string upper(body);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::string_view command = upper;
  // The length guard is needed because substr(2) throws on text shorter than two characters.
  const std::string_view args = command.size() >= 2 ? command.substr(2) : std::string_view{};
  auto refuse = [&](std::string what) {
    Record(std::move(what), m_partial, now);
    Send(std::string_view("?;"));
  };
  auto isDigits = [](std::string_view digits) {
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  };
  // Set commands are confirmed, with auto-information on, by the report of the new value.
  auto report = [&](const std::string& value) {
    // With auto-information off, a set command that succeeds gets no reply.
    if (m_autoInfo != 0) Send(value);
  };

  if (command == "FA") {
    Record("read-freq", m_partial, now);
    Send(KenwoodFrequency());
  } else if (command.starts_with("FA")) {
    // Eleven digits reach exactly up to this radio's limit, so m_freqHz can be written directly
    // below without a range check.
    if (args.size() != 11 || !isDigits(args)) return refuse("bad-freq");
    std::from_chars(args.data(), args.data() + args.size(), m_freqHz);
    Record("set-freq " + std::to_string(m_freqHz), m_partial, now);
    report(KenwoodFrequency());
  } else if (command == "MD") {
    Record("read-mode", m_partial, now);
    Send(KenwoodMode());
  } else if (command.starts_with("MD")) {
    const KenwoodModeCode* current = KenwoodCodeForName(m_mode);
    // The new code is looked up with the current data state, so MD changes the mode and keeps data
    // as it is.
    const char* name = args.size() == 1 ? NameForKenwoodCode(args[0], current->data) : nullptr;
    if (!name) return refuse("bad-mode " + std::string(args));
    m_mode = name;
    Record(ModeText(name, std::nullopt), m_partial, now);
    report(KenwoodMode());
  } else if (command == "DA") {
    Record("read-data", m_partial, now);
    Send(KenwoodData());
  } else if (command.starts_with("DA")) {
    // The whole argument is compared, so "DA01;" is refused as well.
    if (args != "0" && args != "1") return refuse("bad-data " + std::string(args));
    const char* name = NameForKenwoodCode(KenwoodCodeForName(m_mode)->code, args == "1");
    m_mode = name;
    Record("set-data " + std::string(args), m_partial, now);
    report(KenwoodData());
  } else if (command == "AI") {
    // A radio configured without auto-information answers as if it did not know the command.
    if (!m_config.kenwoodAutoInfo) return refuse("unknown");
    Record("read-auto-info", m_partial, now);
    Send("AI" + std::to_string(m_autoInfo) + ";");
  } else if (command.starts_with("AI")) {
    // A TS-590 knows AI0, AI2 and AI4 (with backup); AI1 is of older models.
    if (!m_config.kenwoodAutoInfo || (args != "0" && args != "2" && args != "4"))
      return refuse("bad-auto-info " + std::string(args));
    // The check above leaves one digit, so '2' - '0' gives 2. A value other than zero also turns
    // on the reports from SetFrequency() and SetMode().
    m_autoInfo = args[0] - '0';
    Record("auto-info " + std::string(args), m_partial, now);
  } else if (command == "IF") {
    Record("read-status", m_partial, now);
    char status[48];
    // The frequency and the mode code vary; the spaces and zeros hold the other fields at fixed
    // positions, so their number must not change.
    std::snprintf(status, sizeof status, "IF%011lld     +0000000000%c0000000;", static_cast<long long>(m_freqHz),
                  KenwoodCodeForName(m_mode)->code);
    Send(std::string_view(status));
  } else if (command == "ID") {
    Record("read-id", m_partial, now);
    Send(std::string_view("ID023;"));
  } else {
    refuse("unknown");
  }
}

}  // namespace tavro::rigsim
