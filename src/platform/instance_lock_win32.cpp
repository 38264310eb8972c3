#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/instance_lock.h"
#include "platform/wide_text_win32.h"

namespace tavro {
namespace {

// FNV-1a, 64 bit, over the identity with ASCII letters folded: Windows paths name one file
// whatever their letters' case.
std::uint64_t FoldedFnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::string InstanceLock::MutexName(std::string_view identity) {
  char name[64];
  std::snprintf(name, sizeof name, "%.*s%016llx", static_cast<int>(kPrefix.size()), kPrefix.data(),
                static_cast<unsigned long long>(FoldedFnv1a(identity)));
  return name;
}

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::Result InstanceLock::Acquire(std::string_view identity) {
  Release();
  // The mutex lives while any process holds a handle to it, so it goes with the last holder
  // however that ends; whoever finds it already there is not the one copy.
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, win32::Widen(MutexName(identity)).c_str());
  if (mutex == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED ? Result::HeldElsewhere : Result::Unavailable;
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    return Result::HeldElsewhere;
  }
  // Not inherited by programs we start, so they cannot keep the lock after we end.
  ::SetHandleInformation(mutex, HANDLE_FLAG_INHERIT, 0);
  m_handle = reinterpret_cast<std::intptr_t>(mutex);
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (m_handle != kNone) {
    ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = kNone;
  }
}

}  // namespace tavro
