#pragma once
// The link to the logging program HAMLOG and its companion KMWpc over window messages: HAMLOG is
// read as one more source of frequency and mode and is told every change, KMWpc is told the same
// pair. Which HAMLOG is meant is decided by its folder: a window of class "TThwin" counts only when
// its process's executable lies in the folder typed into the rig-control page.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/message_bus.h"
#include "riglink/link_seams.h"
#include "riglink/poll_cycle.h"

namespace tavro {

inline constexpr std::string_view kHamlogClass = "TThwin";
inline constexpr std::string_view kKmwpcClass = "KMWpcOperateClass";

// Codes of the copy-data messages.
inline constexpr std::uint32_t kHamlogAskMode = 0x10006B;  // request: current mode
inline constexpr std::uint32_t kHamlogAskFreq = 0x10006A;  // request: current frequency
inline constexpr std::uint32_t kHamlogSetMode = 0x100007;  // set mode (text, no terminator)
inline constexpr std::uint32_t kHamlogSetFreq = 0x100006;  // set frequency (text, no terminator)
inline constexpr std::uint32_t kKmwpcSet = 1234;           // "mode frequency", terminator counted

inline constexpr std::size_t kCopyDataBufferSize = 1024;
// The longest answer taken; a longer one empties the buffer.
inline constexpr std::size_t kLongestAnswer = kCopyDataBufferSize - 3;

// The mode HAMLOG is sent for a mode of the link.
std::string HamlogModeFor(std::string_view mode, bool logSsbAsLsbUsb);
// The mode word KMWpc is sent.
std::string KmwpcModeWord(std::string_view mode, bool logSsbAsLsbUsb);
// Whether HAMLOG's mode answer is one the link takes.
bool IsAcceptedHamlogMode(std::string_view mode);
// The folder of an executable's path: up to and including its last '/' or '\\', empty when it has
// none.
std::string FolderOf(std::string_view path);

class HamlogLink final : public IHamlogLink {
 public:
  // Whether LSB and USB go to the loggers by name (else as SSB): the remote panel's option.
  using LogOption = std::function<bool()>;

  // `bus` must outlive the link. An empty `logSsbAsLsbUsb` reads as on.
  explicit HamlogLink(IMessageBus& bus, LogOption logSsbAsLsbUsb = {});

  // The page's HAMLOG group, read live on every call; until it is attached the link does nothing.
  void Attach(const HamlogGroup* group) { m_group = group; }
  void SetLogOption(LogOption option) { m_logOption = std::move(option); }

  void ReadHamlog(std::string& freq, std::string& mode) override;
  void WriteHamlog(std::string& freq, const std::string& mode) override;

  // What a reading came to.
  enum class ReadResult {
    Absent,     // no folder, no HAMLOG of it, or not visible: nothing was asked, nothing changed
    Answered,   // HAMLOG was asked; the texts hold what it gave (both empty when nothing usable)
    Abandoned,  // given up between the requests, as asked; the texts are as they were
  };
  // ReadHamlog, telling what became of it. `abandon`, asked between the mode and the frequency
  // request, gives the reading up when it returns true.
  ReadResult Read(std::string& freq, std::string& mode, const std::function<bool()>& abandon = {});
  // WriteHamlog; whether HAMLOG was found, visible, and sent the mode or the frequency.
  bool Write(std::string& freq, const std::string& mode);
  void UpdateKMWpc(const std::string& freq, const std::string& mode) override;

  // Searches the windows of HAMLOG's class for the one whose executable lies in the folder box's
  // folder (compared untrimmed) and stores it as the HAMLOG window; kNoWindow when none does.
  WindowHandle FindHamlogWindow();
  // One window of the search: stores it and returns false (stop) when it is HAMLOG's.
  bool FindHamlogWindow(WindowHandle window);
  // Copy-data sent to the page: HAMLOG's answers.
  void OnCopyData(const CopyDataView& message);

  WindowHandle HamlogWindow() const { return m_hamlogWindow; }
  // The copy-data buffer's text (up to its first zero byte).
  std::string BufferText() const;

 private:
  bool LogSsbAsLsbUsb() const { return !m_logOption || m_logOption(); }
  bool Usable(WindowHandle window);
  // Copies `text` into the buffer (bounded, zero-terminated); the length copied.
  std::size_t CopyToBuffer(std::string_view text);
  std::int64_t Send(WindowHandle window, std::uint32_t code, std::size_t length);

  IMessageBus& m_bus;
  LogOption m_logOption;
  const HamlogGroup* m_group = nullptr;
  WindowHandle m_hamlogWindow = kNoWindow;
  std::array<char, kCopyDataBufferSize> m_buffer{};
};

}  // namespace tavro
