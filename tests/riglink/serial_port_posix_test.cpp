#include "riglink/serial_port.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/memory_profile.h"
#include "platform/serial_device.h"
#include "support/pty.h"

namespace tavro {
namespace {

using testing::MemoryProfile;
using testing::PseudoTerminal;
using testing::RecordingMessageBox;
using Bytes = std::vector<std::uint8_t>;

constexpr int kCom5 = 4;

// Rig 1 on COM5, which the settings point at a pseudo-terminal.
class PortSlotsOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.Ok());
    profile.Set("Ports", "COM5", pty.DevicePath());
    rows[0].com = kCom5;
  }

  bool Use(int rig, bool on) {
    rows[rig].use = on;
    ApplyRigUse(rig, rows[rig], slots, [this](int r) { timerUpdates.push_back(r); });
    return rows[rig].use;
  }

  PseudoTerminal pty;
  MemoryProfile profile;
  std::array<RigRow, kRigCount> rows{};
  RecordingMessageBox box;
  PortSlots slots{rows, box, &profile};
  std::vector<int> timerUpdates;
};

TEST_F(PortSlotsOnPty, LineSettingsFollowSpeedAndKindFromWhateverTheDeviceHad) {
  const speed_t bySpeedIndex[] = {B4800, B9600, B19200, B38400, B57600, B115200};
  const int speeds[] = {-1, 0, 1, 2, 3, 4, 5, 6};
  const int kinds[] = {kKindNone, kKindIcom, kKindYaesu1, kKindYaesu2, kKindYaesu3, kKindKenwood};
  bool dtrRts = false;
  // Leave the device in a state that is wrong in every setting the rigs care about. Closing the
  // slot puts it back, so every round starts from it.
  termios dirty = pty.LineSettings();
  dirty.c_cflag = (dirty.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
  dirty.c_iflag |= INPCK | IXON | IXOFF | ICRNL | ISTRIP;
  dirty.c_oflag |= OPOST;
  dirty.c_lflag |= ICANON | ECHO | ISIG;
  dirty.c_cc[VMIN] = 1;
  cfsetspeed(&dirty, B300);
  ASSERT_TRUE(pty.SetLineSettings(dirty));
  for (int kind : kinds) {
    for (int speed : speeds) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " speed " + std::to_string(speed));
      const termios before = pty.LineSettings();
      ASSERT_EQ(cfgetospeed(&before), B300);
      ASSERT_NE(before.c_lflag & ECHO, 0u);

      rows[0].kind = kind;
      rows[0].speed = speed;
      rows[0].dtrRts = dtrRts = !dtrRts;  // a terminal without modem lines must not matter
      ASSERT_TRUE(slots.OpenPort(0));
      const termios t = pty.LineSettings();
      const speed_t expected = speed >= 0 && speed <= 5 ? bySpeedIndex[speed] : B9600;
      EXPECT_EQ(cfgetospeed(&t), expected);
      EXPECT_EQ(cfgetispeed(&t), expected);
      EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
      const bool oneStopBit = kind == kKindIcom || kind == kKindKenwood;
      EXPECT_EQ(t.c_cflag & CSTOPB, oneStopBit ? 0u : static_cast<tcflag_t>(CSTOPB));
      EXPECT_EQ(t.c_cflag & (PARENB | CRTSCTS), 0u);
      EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
      EXPECT_EQ(t.c_iflag & (INPCK | IXON | IXOFF | ICRNL | ISTRIP), 0u);
      EXPECT_EQ(t.c_oflag & OPOST, 0u);
      EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
      EXPECT_EQ(t.c_cc[VMIN], 0);
      EXPECT_EQ(t.c_cc[VTIME], 0);
      slots.ClosePort(0);
      EXPECT_FALSE(slots.IsOpen(0));
    }
  }
  EXPECT_TRUE(box.messages.empty());
}

TEST_F(PortSlotsOnPty, ClosingRestoresTheTerminalsLineSettingsFromBeforeTheOpen) {
  // A terminal as a shell leaves it: cooked, echoing, signals on, at its own speed.
  termios before = pty.LineSettings();
  before.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  before.c_iflag |= ICRNL | IXON;
  before.c_oflag |= OPOST;
  before.c_cc[VMIN] = 1;
  cfsetspeed(&before, B38400);
  ASSERT_TRUE(pty.SetLineSettings(before));
  before = pty.LineSettings();

  rows[0].speed = 5;
  rows[0].kind = kKindYaesu3;
  ASSERT_TRUE(Use(0, true));
  ASSERT_EQ(pty.LineSettings().c_lflag & ECHO, 0u);  // raw while the rig is in use
  Use(0, false);

  const termios after = pty.LineSettings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(cfgetospeed(&after), B38400);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
}

TEST_F(PortSlotsOnPty, BytesPassBothWaysInOrderWithEveryValueIntact) {
  ASSERT_TRUE(Use(0, true));
  // Values a cooked line would eat or change: NUL, CR, LF, XON, XOFF, interrupt, end of file.
  const Bytes awkward = {0x00, 0xFE, 0x0D, 0x0A, 0x11, 0x13, 0x03, 0x04, 0x00, 0x7F, 0xFF, 0x00};

  for (std::uint8_t b : awkward) EXPECT_EQ(slots.WriteByte(0, b), 0);
  EXPECT_EQ(pty.Receive(awkward.size()), awkward);

  ASSERT_TRUE(pty.Send(awkward));
  ASSERT_TRUE(pty.WaitUntilWaiting(static_cast<int>(awkward.size())));
  EXPECT_EQ(slots.BytesWaiting(0), static_cast<int>(awkward.size()));
  Bytes read;
  while (slots.BytesWaiting(0) > 0 && read.size() < 2 * awkward.size()) {
    const ByteRead b = slots.ReadByte(0);
    ASSERT_TRUE(b.HasByte());
    read.push_back(b.byte);
  }
  EXPECT_EQ(read, awkward);
  // Nothing left: delivered nothing, which is neither a failure nor the byte 0x00.
  EXPECT_EQ(slots.ReadByte(0).status, ByteRead::Status::Nothing);
}

TEST_F(PortSlotsOnPty, PurgeReceiveDropsWhatArrived) {
  ASSERT_TRUE(Use(0, true));
  ASSERT_TRUE(pty.Send({1, 2, 3}));
  ASSERT_TRUE(pty.WaitUntilWaiting(3));
  slots.PurgeReceive(0);
  EXPECT_EQ(slots.BytesWaiting(0), 0);
  ASSERT_TRUE(pty.Send({4}));
  ASSERT_TRUE(pty.WaitUntilWaiting(1));
  const ByteRead four = slots.ReadByte(0);
  EXPECT_TRUE(four.HasByte());
  EXPECT_EQ(four.byte, 4);
}

TEST_F(PortSlotsOnPty, OpenFailuresTellTheOperatorAndLeaveTheRigOutOfUse) {
  box.Expect(testing::Boxes::Expected);
  char dirTemplate[] = "/tmp/tavro-serial-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  const std::string regular = dir + "/settings.txt";
  std::ofstream(regular) << "not a port\n";
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = dir + "/gone";

  // Another holder of the same device, as a second copy or another program would be.
  std::array<RigRow, kRigCount> otherRows{};
  otherRows[0].com = kCom5;
  RecordingMessageBox otherBox;
  PortSlots holder(otherRows, otherBox, &profile);
  ASSERT_TRUE(holder.OpenPort(0));

  // The box in the window's words, without trailing blanks; standard error as documented.
  const std::string head = "COM5 ｵｰﾌﾟﾝｴﾗｰ\n";
  const std::string consoleHead = "COM5: open error\n";
  struct Case {
    const char* label;
    int comIndex;
    std::string mapping;  // Ports entry for the COM name, empty for none
    std::string text;
    std::string console;
  } cases[] = {
      {"missing", kCom5, missing, head + missing + ": " + std::strerror(ENOENT),
       consoleHead + missing + ": " + std::strerror(ENOENT)},
      {"directory", kCom5, dir, head + dir + ": " + std::strerror(EISDIR), consoleHead + dir + ": " + std::strerror(EISDIR)},
      {"regular file", kCom5, regular, head + regular + ": not a serial device",
       consoleHead + regular + ": not a serial device"},
      {"fifo", kCom5, fifo, head + fifo + ": not a serial device", consoleHead + fifo + ": not a serial device"},
      {"held", kCom5, pty.DevicePath(), head + pty.DevicePath() + ": 他のﾌﾟﾛｸﾞﾗﾑが使用中 (" + std::strerror(EBUSY) + ")",
       consoleHead + pty.DevicePath() + ": another program holds it (" + std::strerror(EBUSY) + ")"},
      {"COM10", 9, missing, "\\\\.\\COM10 ｵｰﾌﾟﾝｴﾗｰ\n" + missing + ": " + std::strerror(ENOENT),
       "\\\\.\\COM10 open error\n" + missing + ": " + std::strerror(ENOENT)},
      {"no port chosen", -1, "", "COM0 ｵｰﾌﾟﾝｴﾗｰ\nﾎﾟｰﾄ未選択", "COM0: open error\nno port selected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    box.messages.clear();
    timerUpdates.clear();
    if (c.comIndex >= 0) profile.Set("Ports", "COM" + std::to_string(c.comIndex + 1), c.mapping);
    rows[0].com = c.comIndex;

    EXPECT_FALSE(Use(0, true));
    EXPECT_FALSE(slots.IsOpen(0));
    EXPECT_EQ(timerUpdates, std::vector<int>{0});
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].text, c.text);
    EXPECT_EQ(box.messages[0].console, c.console);
    EXPECT_EQ(box.messages[0].caption, "TAVRO");
    EXPECT_EQ(box.messages[0].icon, MessageIcon::Error);
  }

  // Once the holder lets go, the device is free again.
  holder.ClosePort(0);
  rows[0].com = kCom5;
  profile.Set("Ports", "COM5", pty.DevicePath());
  box.messages.clear();
  EXPECT_TRUE(Use(0, true));
  EXPECT_TRUE(box.messages.empty());
  EXPECT_TRUE(otherBox.messages.empty());

  ::unlink(fifo.c_str());
  ::unlink(regular.c_str());
  ::rmdir(dir.c_str());
}

TEST_F(PortSlotsOnPty, ClosedSlotsSendNothingAndTheExternalSlotNeverOpens) {
  ASSERT_TRUE(Use(0, true));
  Use(0, false);
  EXPECT_FALSE(slots.IsOpen(0));
  EXPECT_EQ(timerUpdates, (std::vector<int>{0, 0}));

  EXPECT_EQ(slots.WriteByte(0, 0x55), 0);
  EXPECT_EQ(slots.WriteByte(1, 0x55), 0);  // never opened
  EXPECT_EQ(slots.WriteByte(3, 0x55), 0);
  EXPECT_EQ(slots.BytesWaiting(0), 0);
  EXPECT_TRUE(pty.NothingMoreSent());

  rows[0].com = kCom5;
  EXPECT_FALSE(slots.OpenPort(3));
  EXPECT_FALSE(slots.IsOpen(3));
  EXPECT_FALSE(slots.OpenPort(-1));
  EXPECT_FALSE(slots.OpenPort(kSlotCount));
  EXPECT_TRUE(box.messages.empty());
}

TEST_F(PortSlotsOnPty, OpeningAnOpenSlotKeepsItsFirstSettings) {
  rows[0].kind = kKindIcom;
  rows[0].speed = 2;
  ASSERT_TRUE(slots.OpenPort(0));
  rows[0].kind = kKindYaesu1;
  rows[0].speed = 5;
  rows[0].com = 0;  // even a different port changes nothing while this one is open
  EXPECT_TRUE(slots.OpenPort(0));
  const termios t = pty.LineSettings();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
  EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
  EXPECT_TRUE(box.messages.empty());
  EXPECT_EQ(slots.WriteByte(0, 0x42), 0);
  EXPECT_EQ(pty.Receive(1), Bytes{0x42});
}

// A device that fails while open is closed at once and its slot lost, however the failure shows:
// a failed read, a failed write, or a look at an idle line. Whoever listens is told once.
TEST_F(PortSlotsOnPty, VanishedFarSideLosesTheSlotOnceWhicheverCallFindsIt) {
  struct Case {
    const char* label;
    std::function<void()> find;
    std::string reason;
  } cases[] = {
      {"read", [&] { EXPECT_EQ(slots.ReadByte(0).status, ByteRead::Status::Failed); }, std::strerror(EIO)},
      {"write", [&] { EXPECT_EQ(slots.WriteByte(0, 0x01), 1); }, std::strerror(EIO)},
      {"idle", [&] { slots.CheckDevice(0); }, "the device hung up"},
  };
  std::vector<int> lost;
  slots.SetLossListener([&](int slot) {
    EXPECT_EQ(slots.State(slot), PortState::Lost);  // already lost while it is told
    lost.push_back(slot);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    lost.clear();
    PseudoTerminal line;
    ASSERT_TRUE(line.Ok());
    profile.Set("Ports", "COM5", line.DevicePath());
    ASSERT_TRUE(Use(0, true));
    slots.CheckDevice(0);
    ASSERT_EQ(slots.State(0), PortState::Open);  // a live line is left alone

    line.CloseFarSide();
    EXPECT_EQ(slots.BytesWaiting(0), 0);
    c.find();
    EXPECT_FALSE(slots.IsOpen(0));
    EXPECT_EQ(slots.State(0), PortState::Lost);
    EXPECT_EQ(slots.Fault(0).path, line.DevicePath());
    EXPECT_EQ(slots.Fault(0).reason, c.reason);
    // Closed once: later calls find a closed slot and are not reported again.
    EXPECT_EQ(slots.ReadByte(0).status, ByteRead::Status::Failed);
    EXPECT_EQ(slots.WriteByte(0, 0x02), 0);
    slots.CheckDevice(0);
    EXPECT_EQ(lost, std::vector<int>{0});
    EXPECT_FALSE(slots.Reopen(0));  // its device is gone for good
    EXPECT_TRUE(box.messages.empty());

    Use(0, false);  // taken out of use: closed, no longer lost
    EXPECT_EQ(slots.State(0), PortState::Closed);
    EXPECT_FALSE(slots.Reopen(0));
  }
}

// Regression: a lost port's path that another adapter took was opened as "back" and written to.
// Where the system describes devices, only the device that was lost is opened again; one it
// cannot describe is opened by its path, as before.
TEST_F(PortSlotsOnPty, LostPortIsOpenedAgainOnlyOnTheDeviceItHad) {
  struct Case {
    const char* what;
    std::optional<std::string> lostDevice;  // what the describer says of the first device
    std::optional<std::string> nextDevice;  // ... and of the one at the path afterwards
    bool reopened;
  };
  const Case cases[] = {
      {"the same adapter", "usb 10c4:ea60 serial 0001 interface 00", "usb 10c4:ea60 serial 0001 interface 00", true},
      {"another adapter", "usb 10c4:ea60 serial 0001 interface 00", "usb 067b:2303 serial  interface 00", false},
      {"another port of the same adapter", "usb 0403:6011 serial FT1 interface 00", "usb 0403:6011 serial FT1 interface 01",
       false},
      {"a device that cannot be described now", "usb 10c4:ea60 serial 0001 interface 00", "", false},
      {"a device that could never be described", "", "", true},
      {"a system that describes nothing", std::nullopt, std::nullopt, true},
  };
  const std::string link = ::testing::TempDir() + "tavro-identity-link";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PseudoTerminal first;
    ASSERT_TRUE(first.Ok());
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(first.DevicePath().c_str(), link.c_str()), 0);
    profile.Set("Ports", "COM5", link);
    std::optional<std::string> described = c.lostDevice;
    slots.SetDeviceDescriber([&](const std::string& path) {
      EXPECT_EQ(path, link);
      return described;
    });
    ASSERT_TRUE(Use(0, true));
    first.CloseFarSide();
    slots.CheckDevice(0);
    ASSERT_EQ(slots.State(0), PortState::Lost);

    PseudoTerminal next;  // what now answers at the path
    ASSERT_TRUE(next.Ok());
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(next.DevicePath().c_str(), link.c_str()), 0);
    described = c.nextDevice;
    EXPECT_EQ(slots.Reopen(0), c.reopened);
    EXPECT_EQ(slots.State(0), c.reopened ? PortState::Open : PortState::Lost);
    EXPECT_EQ(slots.Refusal(0), c.reopened ? PortRefusal::kNone : PortRefusal::kOtherDevice);
    if (c.reopened) {
      EXPECT_EQ(slots.WriteByte(0, 0x46), 0);
      EXPECT_EQ(next.Receive(1), (Bytes{0x46}));
    } else {
      EXPECT_FALSE(slots.IsOpen(0)) << "nothing can reach the other device";
    }
    Use(0, false);
    EXPECT_EQ(slots.Refusal(0), PortRefusal::kNone);
  }
  ::unlink(link.c_str());
}

TEST(SerialDeviceTest, WriteGivesUpWhenTheLineStaysFull) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  std::string reason;
  auto device = SerialDevice::Open(pty.DevicePath(), reason);
  ASSERT_NE(device, nullptr) << reason;
  ASSERT_TRUE(device->PrepareLine());
  ASSERT_TRUE(device->SetTimeouts(std::chrono::milliseconds(0)));
  ASSERT_TRUE(device->LoadLineSettings());
  ASSERT_TRUE(device->ApplyLineSettings({}));
  // Nobody reads the far side, so the terminal's buffer fills and a write must fail, not block.
  int sent = 0;
  while (sent < (1 << 22) && device->WriteByte(0x5A)) ++sent;
  EXPECT_GT(sent, 0);
  EXPECT_LT(sent, 1 << 22);
  EXPECT_EQ(device->LastError(), std::strerror(ETIMEDOUT));
}

TEST(SerialDeviceTest, RefusesSettingsItCannotRepresent) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  std::string reason;
  auto device = SerialDevice::Open(pty.DevicePath(), reason);
  ASSERT_NE(device, nullptr) << reason;
  ASSERT_TRUE(device->LoadLineSettings());
  const SerialLineSettings bad[] = {{12345, 8, 1}, {9600, 9, 1}, {9600, 8, 3}};
  for (const SerialLineSettings& s : bad) {
    EXPECT_FALSE(device->ApplyLineSettings(s)) << s.baudRate << " " << s.dataBits << " " << s.stopBits;
  }
  EXPECT_TRUE(device->ApplyLineSettings({115200, 8, 2}));
}

}  // namespace
}  // namespace tavro

namespace tavro {
namespace {

// A device the user may not open: the reason says which group to join. As root nothing is
// refused, so the open is tried by a child that has given up root.
TEST(SerialDeviceTest, RefusedPermissionNamesTheGroupToJoin) {
  char dirTemplate[] = "/tmp/tavro-perm-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  const std::string device = dir + "/ttyUSB0";
  std::ofstream(device) << "";
  ASSERT_EQ(::chmod(dir.c_str(), 0711), 0);
  ASSERT_EQ(::chmod(device.c_str(), 0660), 0);
  std::string group = "dialout";
  const ::group* dialout = ::getgrnam("dialout");
  if (::geteuid() != 0 || dialout == nullptr) {
    ASSERT_EQ(::chmod(device.c_str(), 0), 0);
    group = ::getgrgid(::getegid())->gr_name;
  } else {
    ASSERT_EQ(::chown(device.c_str(), 0, dialout->gr_gid), 0);
  }

  auto tryOpen = [&] {
    std::string reason;
    EXPECT_EQ(SerialDevice::Open(device, reason), nullptr);
    return reason;
  };
  std::string reason;
  if (::geteuid() != 0) {
    reason = tryOpen();
  } else {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      std::string why;
      SerialDevice::Open(device, why);
      (void)!::write(fds[1], why.data(), why.size());
      ::_exit(0);
    }
    ::close(fds[1]);
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) reason.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(reason, std::string(std::strerror(EACCES)) + " (the device belongs to group " + group +
                        ": add your user to it, for example `sudo adduser $USER " + group + "`, and log in again)");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavro
