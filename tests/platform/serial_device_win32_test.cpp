// The Windows serial device: what can be checked without a port.

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "platform/serial_device.h"

namespace tavro {
namespace {

TEST(SerialDeviceWin32, AMissingPortIsRefusedWithTheSystemsReason) {
  for (const char* name : {"COM199", "\\\\.\\COM199"}) {
    std::string reason;
    EXPECT_EQ(SerialDevice::Open(name, reason), nullptr) << name;
    EXPECT_FALSE(reason.empty()) << name;
  }
}

TEST(SerialDeviceWin32, AFileIsNoSerialDevice) {
  std::string reason;
  EXPECT_EQ(SerialDevice::Open("C:\\windows\\win.ini", reason), nullptr);
  EXPECT_EQ(reason, "not a serial device");
}

// A port to try the line on: TAVRO_TEST_COM names one (the Wine test run links it to a
// pseudo-terminal); without it these tests have nothing to open.
std::string TestPort() {
  const char* port = std::getenv("TAVRO_TEST_COM");
  return port ? port : "";
}

// Wine's ntdll exports its version; Windows' does not.
bool UnderWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(SerialDeviceWin32, TheRigsLineSettingsAreTakenAndReadBack) {
  if (TestPort().empty()) GTEST_SKIP() << "no COM port named in TAVRO_TEST_COM";
  std::string reason;
  auto device = SerialDevice::Open(TestPort(), reason);
  ASSERT_NE(device, nullptr) << reason;
  ASSERT_TRUE(device->PrepareLine()) << device->LastError();
  ASSERT_TRUE(device->SetTimeouts(std::chrono::milliseconds(100))) << device->LastError();
  ASSERT_TRUE(device->LoadLineSettings()) << device->LastError();
  for (const SerialLineSettings& line : {SerialLineSettings{4800, 8, 2}, SerialLineSettings{19200, 8, 1}}) {
    EXPECT_TRUE(device->ApplyLineSettings(line)) << line.baudRate << " " << device->LastError();
  }
  EXPECT_FALSE(device->ApplyLineSettings({12345, 8, 1}));
  EXPECT_TRUE(device->Purge(true, true)) << device->LastError();
  std::uint8_t byte = 0;
  EXPECT_EQ(device->ReadByte(byte), SerialRead::Nothing);  // returns at once with nothing there
}

// The loop sleeps on Handle() while the line is quiet, and wakes when the rig answers: the answer
// comes out whole and in order, the byte the waiting read took first, and once it has all been
// read the handle is quiet again. The simulated ICOM rig on the test port answers a read request.
TEST(SerialDeviceWin32, TheHandleIsSignalledExactlyWhileInputWaits) {
  if (TestPort().empty()) GTEST_SKIP() << "no COM port named in TAVRO_TEST_COM";
  std::string reason;
  auto device = SerialDevice::Open(TestPort(), reason);
  ASSERT_NE(device, nullptr) << reason;
  ASSERT_TRUE(device->PrepareLine() && device->SetTimeouts(std::chrono::milliseconds(1000)) &&
              device->LoadLineSettings() && device->ApplyLineSettings({19200, 8, 1}))
      << device->LastError();
  ASSERT_TRUE(device->Purge(true, true)) << device->LastError();
  const HANDLE ready = reinterpret_cast<HANDLE>(device->Handle());
  EXPECT_EQ(device->BytesWaiting(), 0);
  EXPECT_EQ(::WaitForSingleObject(ready, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "signalled with nothing to read";

  const std::vector<std::uint8_t> request = {0xFE, 0xFE, 0x6E, 0xE0, 0x03, 0xFD};
  for (std::uint8_t byte : request) ASSERT_TRUE(device->WriteByte(byte)) << device->LastError();
  // The answer: FE FE E0 6E 03, five BCD digits, FD.
  const std::vector<std::uint8_t> head = {0xFE, 0xFE, 0xE0, 0x6E, 0x03};
  std::vector<std::uint8_t> got;
  for (int wakes = 0; wakes < 50; ++wakes) {
    ASSERT_EQ(::WaitForSingleObject(reinterpret_cast<HANDLE>(device->Handle()), 10000), WAIT_OBJECT_0)
        << "no wake after " << got.size() << " bytes";
    ASSERT_GT(device->BytesWaiting(), 0) << "woken with nothing to read";
    std::uint8_t byte = 0;
    while (device->BytesWaiting() > 0) {
      ASSERT_EQ(device->ReadByte(byte), SerialRead::Byte) << device->LastError();
      got.push_back(byte);
    }
    const auto start = std::search(got.begin(), got.end(), head.begin(), head.end());
    if (start != got.end() && got.end() - start >= 11) break;
  }
  const auto start = std::search(got.begin(), got.end(), head.begin(), head.end());
  ASSERT_TRUE(start != got.end() && got.end() - start >= 11) << got.size() << " bytes, no whole answer";
  EXPECT_EQ(start[10], 0xFD);
  EXPECT_EQ(device->BytesWaiting(), 0);
  EXPECT_EQ(::WaitForSingleObject(reinterpret_cast<HANDLE>(device->Handle()), 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "still signalled once everything was read";
  EXPECT_FALSE(device->Gone()) << device->LastError();
}

TEST(SerialDeviceWin32, SettingsTheDeviceDoesNotKeepAreReported) {
  if (TestPort().empty()) GTEST_SKIP() << "no COM port named in TAVRO_TEST_COM";
  if (UnderWine()) GTEST_SKIP() << "Wine reports 7 data bits as taken on a pseudo-terminal and reads back 8";
  std::string reason;
  auto device = SerialDevice::Open(TestPort(), reason);
  ASSERT_NE(device, nullptr) << reason;
  ASSERT_TRUE(device->LoadLineSettings());
  EXPECT_TRUE(device->ApplyLineSettings({9600, 7, 2})) << device->LastError();
  EXPECT_TRUE(device->SetDtr(true)) << device->LastError();
  EXPECT_TRUE(device->SetRts(false)) << device->LastError();
}

TEST(SerialDeviceWin32, ASecondOpenOfAHeldPortIsRefused) {
  if (TestPort().empty()) GTEST_SKIP() << "no COM port named in TAVRO_TEST_COM";
  if (UnderWine()) GTEST_SKIP() << "Wine does not refuse a second open of a COM port";
  std::string reason;
  auto first = SerialDevice::Open(TestPort(), reason);
  ASSERT_NE(first, nullptr) << reason;
  EXPECT_EQ(SerialDevice::Open(TestPort(), reason), nullptr);
}

}  // namespace
}  // namespace tavro
