#pragma once
// One running copy per executable path and settings file. The lock is held by the operating system for the process, so it goes away with the
// process however that ends, and a copy started from another folder has an identity of its own.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavro {

class InstanceLock {
 public:
  enum class Result {
    Acquired,       // this process is the one copy
    HeldElsewhere,  // another process holds the same identity
    Unavailable,    // no lock could be made; the caller runs without one
  };

  // "KMW_CTAVRO_" followed by the executable's full path, then, when a settings file is given, a
  // line break and that file's path. Callers pass the file's canonical path, so that every
  // spelling of one file makes one identity.
  static std::string Identity(std::string_view executablePath, std::string_view settingsPath = {});

#ifdef _WIN32
  // The named mutex that carries the lock for `identity`: "KMW_CTAVRO_" and a hash of the
  // identity, since a mutex name may not hold the backslashes of a path.
  static std::string MutexName(std::string_view identity);
#else
  // The private folder the lock files live in: $XDG_RUNTIME_DIR/tavro, or /tmp/tavro-<uid> when
  // there is no runtime folder. Made with mode 0700 when missing; empty when it cannot be made or
  // is not ours alone.
  static std::string RuntimeFolder();
  // The file that carries the lock for `identity` (named by a hash of it), empty without a folder.
  static std::string LockFilePath(std::string_view identity);
#endif

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Result Acquire(std::string_view identity);
  void Release();
  bool Held() const { return m_handle != kNone; }

 private:
  // Begins every identity, and the names of the lock files and mutexes.
  static constexpr std::string_view kPrefix = "KMW_CTAVRO_";
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t m_handle = kNone;  // the lock file's descriptor, or the mutex's HANDLE
};

}  // namespace tavro
