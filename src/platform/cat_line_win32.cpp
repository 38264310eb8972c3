#include "platform/cat_line.h"

#include <chrono>

#include "platform/serial_device.h"

namespace tavro {

namespace {

// One end of a virtual null-modem pair, opened as any serial port is; the other program opens the
// other end.
class ComLine final : public CatLine {
 public:
  ComLine(std::unique_ptr<SerialDevice> device, std::string com) : m_device(std::move(device)), m_com(std::move(com)) {}

  const std::string& Where() const override { return m_com; }
  // The event of the read the device keeps pending: the loop wakes when it completes.
  DeviceHandle Handle() const override { return m_device->Handle(); }

  std::optional<std::size_t> Read(char* buffer, std::size_t capacity) override {
    std::size_t n = 0;
    while (n < capacity) {
      std::uint8_t byte = 0;
      const SerialRead result = m_device->ReadByte(byte);
      if (result == SerialRead::Failed) return n > 0 ? std::optional<std::size_t>(n) : std::nullopt;
      if (result == SerialRead::Nothing) break;
      buffer[n++] = static_cast<char>(byte);
    }
    return n;
  }

  std::optional<std::size_t> Write(std::string_view bytes) override {
    std::size_t n = 0;
    for (const char c : bytes) {
      if (!m_device->WriteByte(static_cast<std::uint8_t>(c))) return n > 0 ? std::optional<std::size_t>(n) : std::nullopt;
      ++n;
    }
    return n;
  }

 private:
  std::unique_ptr<SerialDevice> m_device;
  std::string m_com;
};

}  // namespace

std::string CatLine::DefaultLink(int) { return {}; }

std::unique_ptr<CatLine> CatLine::Open(const CatLineRequest& request, std::string& reason) {
  if (request.com.empty()) {
    reason = "no COM name is set (one end of a virtual null-modem pair)";
    return nullptr;
  }
  auto device = SerialDevice::Open(request.com, reason);
  if (!device) return nullptr;
  SerialLineSettings line;
  line.baudRate = request.speed;
  line.dataBits = 8;
  line.stopBits = 1;
  // A pair whose other end nobody has opened may hold a write back: a short bound keeps the
  // bridge's loop from waiting on it.
  if (!device->PrepareLine() || !device->SetTimeouts(std::chrono::milliseconds(20)) || !device->LoadLineSettings() ||
      !device->ApplyLineSettings(line) || !device->Purge(true, true)) {
    reason = device->LastError();
    return nullptr;
  }
  return std::make_unique<ComLine>(std::move(device), request.com);
}

}  // namespace tavro
