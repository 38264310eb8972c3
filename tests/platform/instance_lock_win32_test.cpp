// The one-copy lock on Windows: a named mutex whose name is a hash of the identity.

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/instance_lock.h"

namespace tavro {
namespace {

TEST(InstanceLockWin32, OneHolderPerIdentityUntilItLetsGo) {
  const std::string identity = InstanceLock::Identity("C:\\Ham Tools\\tavro.exe", "C:\\Ham Tools\\tavro.ini");
  const std::string other = InstanceLock::Identity("C:\\Ham Tools\\tavro.exe", "D:\\other.ini");
  InstanceLock first, second, third;
  EXPECT_EQ(first.Acquire(identity), InstanceLock::Result::Acquired);
  EXPECT_EQ(second.Acquire(identity), InstanceLock::Result::HeldElsewhere);
  // The same files spelt in other letter cases are the same files on Windows.
  EXPECT_EQ(second.Acquire(InstanceLock::Identity("c:\\ham tools\\TAVRO.EXE", "C:\\HAM TOOLS\\tavro.ini")),
            InstanceLock::Result::HeldElsewhere);
  EXPECT_EQ(third.Acquire(other), InstanceLock::Result::Acquired);
  first.Release();
  EXPECT_FALSE(first.Held());
  EXPECT_EQ(second.Acquire(identity), InstanceLock::Result::Acquired);
  EXPECT_TRUE(second.Held());
}

TEST(InstanceLockWin32, TheMutexNameHoldsNoBackslash) {
  // The system refuses a mutex name with a backslash after its namespace.
  const std::string name = InstanceLock::MutexName(InstanceLock::Identity("C:\\a\\b.exe", "C:\\a\\b.ini"));
  EXPECT_EQ(name.rfind("KMW_CTAVRO_", 0), 0u);
  EXPECT_EQ(name.find('\\'), std::string::npos);
  EXPECT_NE(name, InstanceLock::MutexName(InstanceLock::Identity("C:\\a\\b.exe", "C:\\a\\c.ini")));
}

}  // namespace
}  // namespace tavro
