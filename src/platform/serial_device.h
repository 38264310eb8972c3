#pragma once
// One open serial device, as narrow as the port slots need it. Every configuring step reports
// success, and on failure keeps the operating system's reason in LastError(), so the caller can
// name the step that failed and say why. The object owns the device: destroying it closes it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/readable_watch.h"

namespace tavro {

// The line settings the port slots choose. Whatever is not named here is set as every rig needs
// it: no parity and no parity checking, raw bytes, no hardware or software flow control, RTS
// left to the program, modem-status lines ignored, the receiver on.
struct SerialLineSettings {
  int baudRate = 9600;
  int dataBits = 8;
  int stopBits = 1;  // 1 or 2
};

enum class SerialRead { Byte, Nothing, Failed };

// The device a COM name opens when section `Ports` of the settings file does not map it:
// /dev/ttyS<n-1> on Linux, \\.\COM<n> on Windows (the form that reaches COM10 and above).
std::string DefaultSerialDevicePath(int comNumber);

class SerialDevice {
 public:
  // Opens `path` for reading and writing and claims it for this holder alone; a second opener,
  // in this process or another, is refused. Something that is not a terminal device is refused
  // too. Never waits for the line. Null on failure, with the reason in `reason`.
  // On Windows `path` is a COM name ("COM3", "\\.\COM12") or any path to a communications device.
  static std::unique_ptr<SerialDevice> Open(const std::string& path, std::string& reason);

  // Lowers nothing; puts back the line settings the device had when it was opened, releases the
  // claim and closes.
  ~SerialDevice();
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;

  const std::string& Path() const { return m_path; }
  const std::string& LastError() const { return m_lastError; }
  // What the event loop watches to learn that input has arrived: the descriptor here; on Windows
  // the event of a read left pending for the next byte, which this call makes sure is pending.
  // Valid while the device is open.
  DeviceHandle Handle();

  // First step after opening: from here on the device is used in waiting mode, bounded by the
  // time-outs below rather than by the way it was opened.
  bool PrepareLine();
  // A read returns at once with what the driver holds (it never waits for a byte that has not
  // arrived); a write of one byte may wait at most `writeBound` for room in the driver.
  bool SetTimeouts(std::chrono::milliseconds writeBound);
  // Reads the device's present settings; ApplyLineSettings changes only what the rigs need.
  bool LoadLineSettings();
  bool ApplyLineSettings(const SerialLineSettings& settings);

  // Discards what the driver holds in the chosen directions.
  bool Purge(bool receive, bool transmit);
  // Modem-control lines. Devices without them (pseudo-terminals) refuse; callers may ignore that.
  bool SetDtr(bool raised);
  bool SetRts(bool raised);

  // Bytes the driver holds for reading; 0 when the query fails (for example after a hang-up).
  int BytesWaiting();
  // One byte if one is there, Nothing when none is, Failed when the device is gone or broken.
  SerialRead ReadByte(std::uint8_t& byte);
  // Sends one byte, waiting at most the write bound; false when it could not go.
  bool WriteByte(std::uint8_t byte);
  // Whether the device has hung up or gone (the cable pulled, the adapter unplugged, the radio
  // switched off), learnt without reading, writing or waiting; the reason is kept in LastError().
  // An idle port learns of its loss only this way.
  bool Gone();

 private:
  struct Line;  // the operating system's view of the line settings
  SerialDevice(DeviceHandle handle, std::string path);
  bool Fail();  // with the reason the system gives for its last error
  bool Fail(std::string why);

  DeviceHandle m_handle;
  std::string m_path;
  std::string m_lastError;
  std::chrono::milliseconds m_writeBound{10000};
  std::unique_ptr<Line> m_line;
};

}  // namespace tavro
