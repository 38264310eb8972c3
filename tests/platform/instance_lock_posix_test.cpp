/*
 * Runs lock attempts against a scratch runtime folder and checks what each one reports. The
 * fixture points XDG_RUNTIME_DIR at that folder before a test and puts the caller's value back
 * afterwards, so the lock files stay out of the real one. Contention between processes comes from
 * LockHolder, which forks a child that acquires, sends its result through one pipe and then blocks
 * on another. The parent knows that result once the constructor returns, and Stop reaps the child
 * before a test expects the identity to be free again.
 */
#include "platform/instance_lock.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/scratch_folder.h"

namespace tavro {
namespace {

using testing::ScratchFolder;

// Points the lock folder at a scratch folder for the test's duration.
class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Unset and set-but-empty differ when restoring, hence the flag beside the string. The value
    // is copied because setenv may invalidate what getenv returned.
    m_hadOld = old != nullptr;
    if (old) m_old = old;
    ::setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
  }
  void TearDown() override {
    if (m_hadOld) ::setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }

  ScratchFolder m_runtime;

 private:
  bool m_hadOld = false;
  std::string m_old;
};

// A second process that takes the lock, reports the outcome on a pipe and keeps the lock until
// told to go (its end of the other pipe closes) or until it is killed.
class LockHolder {
 public:
  explicit LockHolder(const std::string& identity) {
    int result[2], hold[2];
    if (::pipe(result) != 0 || ::pipe(hold) != 0) std::abort();
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(result[0]);
      ::close(hold[1]);
      InstanceLock lock;
      const char outcome = static_cast<char>('0' + static_cast<int>(lock.Acquire(identity)));
      [[maybe_unused]] auto w = ::write(result[1], &outcome, 1);
      char byte;
      // Blocks with the lock still in scope until every copy of the pipe's write end is closed. A
      // holder forked while this one runs would inherit such a copy, so stop one before starting
      // the next.
      [[maybe_unused]] auto r = ::read(hold[0], &byte, 1);
      ::_exit(0);
    }
    ::close(result[1]);
    ::close(hold[0]);
    m_hold = hold[1];
    char outcome = 0;
    // If the child dies before writing, the read sees end of file and the result stays
    // Unavailable.
    if (::read(result[0], &outcome, 1) == 1) m_result = static_cast<InstanceLock::Result>(outcome - '0');
    ::close(result[0]);
  }
  ~LockHolder() { Stop(false); }
  InstanceLock::Result Result() const { return m_result; }
  void Stop(bool kill) {
    // Lets the destructor follow an explicit Stop, and keeps -1 away from kill, where it would
    // address every process the user may signal.
    if (m_pid <= 0) return;
    if (kill) ::kill(m_pid, SIGKILL);
    ::close(m_hold);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  int m_hold = -1;
  InstanceLock::Result m_result = InstanceLock::Result::Unavailable;
};

TEST_F(InstanceLockTest, IdentityIsThePrefixAndTheExecutablePath) {
  EXPECT_EQ(InstanceLock::Identity("/opt/tavro/tavro"), "KMW_CTAVRO_/opt/tavro/tavro");
  EXPECT_EQ(InstanceLock::Identity("/opt/tavro/tavro", "/home/op/a.ini"),
            "KMW_CTAVRO_/opt/tavro/tavro\n/home/op/a.ini");
}

TEST_F(InstanceLockTest, OneHolderPerIdentityAcrossProcesses) {
  const std::string identity = InstanceLock::Identity("/opt/tavro/tavro");
  LockHolder first(identity);
  ASSERT_EQ(first.Result(), InstanceLock::Result::Acquired);

  InstanceLock second;
  EXPECT_EQ(second.Acquire(identity), InstanceLock::Result::HeldElsewhere);
  EXPECT_FALSE(second.Held());

  // Another folder, or another settings file, is another identity.
  InstanceLock copyElsewhere, otherSettings;
  EXPECT_EQ(copyElsewhere.Acquire(InstanceLock::Identity("/home/op/tavro/tavro")),
            InstanceLock::Result::Acquired);
  EXPECT_EQ(otherSettings.Acquire(InstanceLock::Identity("/opt/tavro/tavro", "/tmp/b.ini")),
            InstanceLock::Result::Acquired);

  first.Stop(false);
  EXPECT_EQ(second.Acquire(identity), InstanceLock::Result::Acquired);
  LockHolder third(identity);
  EXPECT_EQ(third.Result(), InstanceLock::Result::HeldElsewhere);
}

TEST_F(InstanceLockTest, AKilledHolderLeavesTheLockFree) {
  const std::string identity = InstanceLock::Identity("/opt/tavro/tavro");
  LockHolder holder(identity);
  ASSERT_EQ(holder.Result(), InstanceLock::Result::Acquired);
  holder.Stop(true);
  InstanceLock next;
  EXPECT_EQ(next.Acquire(identity), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, LockFolderIsPrivate) {
  // The folder starts open to everyone; chmod follows mkdir because the umask trims mkdir's mode.
  // Acquire has to narrow 0777 to 0700.
  const std::string folder = m_runtime.Path() + "/tavro";
  ::mkdir(folder.c_str(), 0777);
  ::chmod(folder.c_str(), 0777);
  InstanceLock lock;
  ASSERT_EQ(lock.Acquire("KMW_CTAVRO_/x"), InstanceLock::Result::Acquired);
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(InstanceLock::LockFilePath("KMW_CTAVRO_/x").rfind(folder + "/KMW_CTAVRO_", 0), 0u);
}

TEST_F(InstanceLockTest, APlantedLinkInsteadOfTheFolderMeansNoLockRatherThanAForeignOne) {
  ScratchFolder elsewhere;
  // The link leads to an existing folder, so following it would succeed; Acquire has to refuse the
  // link itself.
  ASSERT_EQ(::symlink(elsewhere.Path().c_str(), (m_runtime.Path() + "/tavro").c_str()), 0);
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire("KMW_CTAVRO_/x"), InstanceLock::Result::Unavailable);
  EXPECT_FALSE(lock.Held());
}

}  // namespace
}  // namespace tavro
