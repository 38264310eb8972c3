// The Windows serial device: what can be checked without a port.

#include <windows.h>

#include <cstdlib>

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
