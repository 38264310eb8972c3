#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shobjidl.h>

#include "platform/shell_link.h"
#include "platform/wide_text_win32.h"

namespace tavro {
namespace {

// Releases a COM interface when the scope ends.
template <typename T>
struct Releaser {
  T* p = nullptr;
  ~Releaser() {
    if (p) p->Release();
  }
};

}  // namespace

std::optional<std::string> ResolveShellLink(const std::string& path) {
  // A drop arrives on the window's thread, which may or may not have COM already; either way this
  // call balances its own initialisation.
  const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::optional<std::string> target;
  {
    Releaser<IShellLinkW> link;
    Releaser<IPersistFile> file;
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                     reinterpret_cast<void**>(&link.p))) &&
        SUCCEEDED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) &&
        SUCCEEDED(file.p->Load(win32::Widen(path).c_str(), STGM_READ))) {
      // No search and no user interface: a shortcut whose target moved is not followed elsewhere.
      std::wstring buffer(32768, L'\0');
      if (link.p->GetPath(buffer.data(), static_cast<int>(buffer.size()), nullptr, SLGP_RAWPATH) == S_OK) {
        buffer.resize(std::wcslen(buffer.c_str()));
        if (!buffer.empty()) {
          // Environment variables in the stored path (%ProgramFiles%) are expanded.
          std::wstring expanded(32768, L'\0');
          const DWORD n = ::ExpandEnvironmentStringsW(buffer.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
          if (n > 0 && n <= expanded.size()) {
            expanded.resize(n - 1);
            target = win32::Narrow(expanded);
          } else {
            target = win32::Narrow(buffer);
          }
        }
      }
    }
  }
  if (SUCCEEDED(init)) ::CoUninitialize();
  return target;
}

}  // namespace tavro
