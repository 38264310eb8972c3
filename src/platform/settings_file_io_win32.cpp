#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "platform/settings_file_io.h"
#include "platform/wide_text_win32.h"

namespace tavro::settings_io {

const char* const kNativeNewline = "\r\n";

using win32::LastErrorText;
using win32::Widen;

namespace {

std::string UniqueSuffix() {
  static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static std::random_device seed;
  static std::mt19937_64 engine(seed() ^ (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
                                ::GetTickCount64());
  std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
  std::string suffix(6, '0');
  for (char& c : suffix) c = kChars[pick(engine)];
  return suffix;
}

}  // namespace

ReadResult ReadWhole(const std::string& path, std::size_t maxBytes) {
  ReadResult result;
  // Others may read and even replace the file meanwhile, as an editor saving it would.
  HANDLE file = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    result.outcome = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadOutcome::Missing
                                                                                     : ReadOutcome::Unreadable;
    // A folder cannot be opened without backup semantics: say what it is rather than "access denied".
    const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
    result.reason = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                        ? std::string("Is a directory")
                        : win32::ErrorText(error);
    return result;
  }
  result.outcome = ReadOutcome::Read;
  LARGE_INTEGER size{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size)) {
    result.outcome = ReadOutcome::Unreadable;
    result.reason = "not a regular file";
  } else if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
    result.outcome = ReadOutcome::TooLarge;
  } else {
    char buffer[16384];
    for (;;) {
      DWORD n = 0;
      if (!::ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
        result.outcome = ReadOutcome::Unreadable;
        result.reason = LastErrorText();
        break;
      }
      if (n == 0) break;
      result.data.append(buffer, n);
      if (result.data.size() > maxBytes) {
        result.outcome = ReadOutcome::TooLarge;
        break;
      }
    }
  }
  ::CloseHandle(file);
  if (result.outcome != ReadOutcome::Read) result.data.clear();
  return result;
}

bool WriteTemporary(const std::string& target, const std::string& infix, const std::string& data,
                    std::string& tempPath, std::string& reason) {
  HANDLE file = INVALID_HANDLE_VALUE;
  // CREATE_NEW never takes over an existing file; a name already there gets another try.
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    tempPath = target + infix + UniqueSuffix();
    file = ::CreateFileW(Widen(tempPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    reason = "cannot create a file beside it: " + LastErrorText();
    tempPath.clear();
    return false;
  }
  auto fail = [&](const char* what) {
    reason = std::string(what) + ": " + LastErrorText();
    ::CloseHandle(file);
    ::DeleteFileW(Widen(tempPath).c_str());
    tempPath.clear();
    return false;
  };
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 20));
    if (!::WriteFile(file, data.data() + done, chunk, &n, nullptr)) return fail("write failed");
    done += n;
  }
  if (!::FlushFileBuffers(file)) return fail("flush failed");
  if (!::CloseHandle(file)) {
    file = INVALID_HANDLE_VALUE;
    reason = "close failed: " + LastErrorText();
    ::DeleteFileW(Widen(tempPath).c_str());
    tempPath.clear();
    return false;
  }
  // A hidden settings file stays hidden after the save, as its permissions do elsewhere.
  const DWORD attributes = ::GetFileAttributesW(Widen(target).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::SetFileAttributesW(Widen(tempPath).c_str(), attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  }
  return true;
}

bool ReplaceWith(const std::string& tempPath, const std::string& target, std::string& reason) {
  // Write-through: the call returns only once the replacement is on the disk.
  if (!::MoveFileExW(Widen(tempPath).c_str(), Widen(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    reason = "rename failed: " + LastErrorText();
    ::DeleteFileW(Widen(tempPath).c_str());
    return false;
  }
  return true;
}

void RemoveFile(const std::string& path) { ::DeleteFileW(Widen(path).c_str()); }

bool IsOwnRegularFile(const std::string& path) {
  // Files in a user's folder are that user's; what matters is that a link or folder is never
  // taken for a leftover.
  const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool Exists(const std::string& path) { return ::GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string UserAppDataFolder() {
  // The shell's answer, which holds also where the environment was cleared; in UTF-16, so a
  // user name in Japanese comes through.
  wchar_t* folder = nullptr;
  std::string text;
  if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder) == S_OK && folder != nullptr)
    text = win32::Narrow(folder);
  ::CoTaskMemFree(folder);
  return text;
}

}  // namespace tavro::settings_io
