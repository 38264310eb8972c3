#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/instance_lock.h"

namespace tavro {
namespace {

// FNV-1a, 64 bit: file names must be short and fixed in form whatever the path holds.
std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// A folder that exists (or is made now) with mode 0700, owned by us and not a symbolic link, so
// that nobody else can plant or remove our lock files.
bool EnsurePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::string InstanceLock::RuntimeFolder() {
  std::string folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    folder = std::string(runtime) + "/tavro";
  } else {
    folder = "/tmp/tavro-" + std::to_string(::geteuid());
  }
  return EnsurePrivateFolder(folder) ? folder : std::string();
}

std::string InstanceLock::LockFilePath(std::string_view identity) {
  const std::string folder = RuntimeFolder();
  if (folder.empty()) return {};
  char name[64];
  std::snprintf(name, sizeof name, "%.*s%016llx.lock", static_cast<int>(kPrefix.size()), kPrefix.data(),
                static_cast<unsigned long long>(Fnv1a(identity)));
  return folder + "/" + name;
}

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::Result InstanceLock::Acquire(std::string_view identity) {
  Release();
  const std::string path = LockFilePath(identity);
  if (path.empty()) return Result::Unavailable;
  // Close-on-exec, so programs we start (the demo's simulated rigs) do not inherit the lock.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::Unavailable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
  }
  m_handle = fd;
  // For whoever looks in the folder: which copy holds which lock.
  std::string note = std::string(identity) + "\npid " + std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t n = ::write(fd, note.data(), note.size());
  }
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (m_handle != kNone) {
    ::close(static_cast<int>(m_handle));
    m_handle = kNone;
  }
}

}  // namespace tavro
