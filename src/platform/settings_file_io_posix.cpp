/*
 * Reads a settings file whole under a size limit and saves one through POSIX calls so that a crash
 * leaves either the old content or the new. A save runs in two steps: WriteTemporary fills and
 * flushes a file next to the target, then ReplaceWith renames it over the target. The path handed
 * back by the first step is the input of the second, and a failure in either removes the
 * temporary.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/settings_file_io.h"

namespace tavro::settings_io {

const char* const kNativeNewline = "\n";

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// Writes all of `data` to `fd`, retrying short writes; false with errno set on failure.
bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

ReadResult ReadWhole(const std::string& path, std::size_t maxBytes) {
  ReadResult result;
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the fstat below then
  // turns away whatever is not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    result.outcome = errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Unreadable;
    result.reason = ErrnoText(errno);
    return result;
  }
  struct stat st {};
  result.outcome = ReadOutcome::Read;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result.outcome = ReadOutcome::Unreadable;
    result.reason = ErrnoText(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  } else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    result.outcome = ReadOutcome::TooLarge;
  } else {
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        result.outcome = ReadOutcome::Unreadable;
        result.reason = ErrnoText(errno);
        break;
      }
      if (n == 0) break;
      result.data.append(buffer, static_cast<std::size_t>(n));
      // A file of exactly maxBytes passes. The size from fstat is only a snapshot, so the limit is
      // checked again after each block, and data overshoots it by at most one buffer.
      if (result.data.size() > maxBytes) {  // grew while being read
        result.outcome = ReadOutcome::TooLarge;
        break;
      }
    }
  }
  ::close(fd);
  if (result.outcome != ReadOutcome::Read) result.data.clear();
  return result;
}

bool WriteTemporary(const std::string& target, const std::string& infix, const std::string& data,
                    std::string& tempPath, std::string& reason) {
  // mkostemp overwrites the six X in place, so tempPath then holds the real name.
  tempPath = target + infix + "XXXXXX";
  const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
  if (fd < 0) {
    reason = "cannot create a file beside it: " + ErrnoText(errno);
    tempPath.clear();
    return false;
  }
  // The error comes in as an argument because unlink and close may change errno before the text is
  // made.
  auto fail = [&](const char* what, int error) {
    ::unlink(tempPath.c_str());
    tempPath.clear();
    reason = std::string(what) + ": " + ErrnoText(error);
    return false;
  };

  struct stat st {};
  // The mask drops the file type and keeps the permission bits: st_mode 0100600 gives 0600. fchmod
  // ignores the umask, so a new file gets exactly 0644.
  const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);

  if (!WriteAll(fd, data)) {
    const int error = errno;
    ::close(fd);
    return fail("write failed", error);
  }
  // Must come before the rename, or a crash could leave the target's name on incomplete data.
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return fail("flush failed", error);
  }
  if (::close(fd) != 0) return fail("close failed", errno);
  return true;
}

bool ReplaceWith(const std::string& tempPath, const std::string& target, std::string& reason) {
  if (::rename(tempPath.c_str(), target.c_str()) != 0) {
    reason = "rename failed: " + ErrnoText(errno);
    ::unlink(tempPath.c_str());
    return false;
  }
  // Make the rename itself durable.
  const std::string folder = std::filesystem::path(target).parent_path().string();
  // A bare "tavro.ini" has an empty parent, hence ".". The new file is already in place here, so a
  // failed folder sync does not fail the save.
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

bool IsOwnRegularFile(const std::string& path) {
  struct stat st {};
  // lstat looks at a link itself, so a link to a regular file gives false.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string UserAppDataFolder() { return {}; }

}  // namespace tavro::settings_io
