// The window of tavro.exe, driven from outside as an operator would: it walks the child windows
// of both pages against the template tables, clicks, drags and turns the wheel with real input,
// and watches a simulated follower rig. Run under Wine with a display by scripts/test-windows.sh:
//   TAVRO_EXE       tavro.exe
//   TAVRO_WORK      a folder for the settings file and the screenshots
//   TAVRO_FOLLOWER  the follower simulator's output, one line per command it received
//   TAVRO_READER    the same of the reader's simulator
// The settings name the reader on COM5 and the follower on COM6.
//
// Every read waits, with a bound, for what it reads: the program makes some controls after its
// window shows (the rig page's port lines) and fills others once its station has started (the
// memory captions), and a busy machine holds any of it back for a while. A message box of the
// program is never expected here: it fails the test at once, with its text, and is closed.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <array>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "resources/dialog_template_bytes.h"
#include "resources/main_dialog.h"
#include "resources/template102.h"
#include "resources/template103.h"
#include "resources/template_texts.h"

namespace {

using namespace std::chrono_literals;
namespace t102 = tavro::template102;
namespace t103 = tavro::template103;

std::wstring Env(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value ? value : L"";
}

std::wstring Wide(std::string_view utf8) {
  const std::u16string s = tavro::Utf16(utf8);
  return std::wstring(s.begin(), s.end());
}

// The bound of every wait: far above what the slowest machine needs, and returned from as soon
// as what is waited for holds.
constexpr std::chrono::milliseconds kBound = 30s;

// The program under test, whose message boxes every wait watches for.
DWORD g_program = 0;

std::wstring ClassOf(HWND w);
std::wstring Text(HWND w);
bool HasTabs(HWND w);

// A message box the program shows: a visible dialog of its process other than its main window.
HWND ProgramMessageBox() {
  struct Search {
    DWORD pid;
    HWND found;
  } search{g_program, nullptr};
  if (g_program == 0) return nullptr;
  ::EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid != s->pid || !::IsWindowVisible(w) || ClassOf(w) != L"#32770" || HasTabs(w)) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Fails the test at a message box of the program, with its text, and answers the box, so the
// window behind it takes input again.
void FailOnMessageBox() {
  static std::set<std::pair<DWORD, HWND>> reported;  // a later run may get the same handle
  HWND box = ProgramMessageBox();
  if (box == nullptr || !reported.insert({g_program, box}).second) return;
  std::wstring text;
  for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (ClassOf(c) == L"Static") text += Text(c);
  std::string utf8(text.size() * 3 + 1, '\0');
  utf8.resize(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                                             utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                                             nullptr)));
  ADD_FAILURE() << "the program shows a message box: " << utf8;
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kBound) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    FailOnMessageBox();
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

// Reads until `read` gives `want` or the bound has passed, and gives the value last read, for
// the caller to check.
template <typename Read, typename T>
auto ReadUntil(const Read& read, const T& want) {
  auto got = read();
  WaitUntil([&] { return (got = read()) == want; });
  return got;
}

// A message to a window of the program, answered within the bound (0 and a failure if not).
LRESULT Send(HWND w, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(w, message, wParam, lParam, SMTO_NORMAL, static_cast<UINT>(kBound.count()), &result))
    ADD_FAILURE() << "the program did not answer message " << message;
  return static_cast<LRESULT>(result);
}

std::wstring Text(HWND w) {
  wchar_t buffer[512] = {};
  DWORD_PTR got = 0;
  ::SendMessageTimeoutW(w, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL,
                        static_cast<UINT>(kBound.count()), &got);
  return buffer;
}

// The control `id` of `parent` once the program has made it; null if it never does.
HWND Control(HWND parent, int id) {
  HWND control = nullptr;
  WaitUntil([&] { return (control = ::GetDlgItem(parent, id)) != nullptr; });
  return control;
}

bool HasTabs(HWND w) { return ::GetDlgItem(w, tavro::main_dialog::kTabControlId) != nullptr; }

std::wstring ClassOf(HWND w) {
  wchar_t name[128] = {};
  ::GetClassNameW(w, name, 128);
  return name;
}

RECT ScreenRect(HWND w) {
  RECT r;
  ::GetWindowRect(w, &r);
  return r;
}

// The lines a simulated rig has received so far: the follower's, or the reader's.
std::vector<std::string> LinesOf(const wchar_t* rig) {
  std::ifstream in(std::filesystem::path(Env(rig)));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
std::vector<std::string> FollowerLines() { return LinesOf(L"TAVRO_FOLLOWER"); }

bool Got(const std::vector<std::string>& lines, const std::string& prefix, std::size_t after) {
  for (std::size_t i = after; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return true;
  return false;
}
bool FollowerGot(const std::string& prefix, std::size_t after = 0) { return Got(FollowerLines(), prefix, after); }
std::vector<std::string> ReaderLines() { return LinesOf(L"TAVRO_READER"); }
bool ReaderGot(const std::string& prefix, std::size_t after) { return Got(ReaderLines(), prefix, after); }

// The frequency of the follower's last "rx set-freq N" line, or -1.
long long LastFollowerFreq() {
  long long freq = -1;
  for (const std::string& line : FollowerLines()) {
    if (line.rfind("rx set-freq ", 0) == 0) freq = std::atoll(line.c_str() + 12);
  }
  return freq;
}

// The frequency the panel shows, in Hz: the display's form "%5d.%05d0" is MHz to six decimals.
long long DisplayedHz(HWND display) {
  long long hz = 0;
  for (wchar_t c : Text(display))
    if (c >= L'0' && c <= L'9') hz = hz * 10 + (c - L'0');
  return hz;
}

// The follower has been sent what the panel shows: the panel's last change has been relayed.
bool FollowerHasTheDisplay(HWND display) { return LastFollowerFreq() == DisplayedHz(display); }

// The input state of the thread that runs `window`: its active window, focus and capture as that
// thread has taken them, which may be a while after they were asked for.
GUITHREADINFO InputStateOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) info = GUITHREADINFO{};
  return info;
}

// Whether a window of the program's thread holds the mouse, as the dial does through a drag.
bool MouseCaptured(HWND window) { return InputStateOf(window).hwndCapture != nullptr; }

// Input goes at a hand's pace, which is no wait for a result (each result is waited for where it
// is checked): the program's queue merges mouse moves that wait in it together, so moves sent at
// once would reach the dial as one jump, and a press must come after the move that puts the
// pointer over its control.
constexpr auto kHandPace = 60ms;
constexpr auto kDragPace = 40ms;  // between a drag's moves

// One mouse event at `at` (screen pixels). Every event carries its place, so a press or release
// lands where it is meant whatever the program last heard of the pointer: the display server's
// own reports of the pointer reach the program in their own time.
void Mouse(POINT at, DWORD flags = 0, DWORD data = 0) {
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  // The smallest normalised value that still maps onto the pixel.
  in.mi.dx = static_cast<LONG>((static_cast<long long>(at.x) * 65536 + width - 1) / width);
  in.mi.dy = static_cast<LONG>((static_cast<long long>(at.y) * 65536 + height - 1) / height);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
  in.mi.mouseData = data;
  ::SendInput(1, &in, sizeof(in));
}

void MoveTo(POINT p, std::chrono::milliseconds pace = kHandPace) {
  Mouse(p);
  std::this_thread::sleep_for(pace);
}

void Press(POINT p, DWORD flags, DWORD data = 0) {
  Mouse(p, flags, data);
  std::this_thread::sleep_for(kHandPace);
}

// Ctrl held through a click until the program has `taken` it. The test shares the window thread's
// input state while it holds the key, so the key reaches that state whatever the display server
// makes of the focus; the program reads it as it handles the click, which may be well after the
// click was sent.
bool CtrlClick(HWND target, POINT p, const std::function<bool()>& taken);

POINT Centre(HWND w) {
  const RECT r = ScreenRect(w);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void Click(POINT p) {
  MoveTo(p);
  Press(p, MOUSEEVENTF_LEFTDOWN);
  Press(p, MOUSEEVENTF_LEFTUP);
}

bool CtrlClick(HWND target, POINT p, const std::function<bool()>& taken) {
  const DWORD self = ::GetCurrentThreadId();
  const DWORD window = ::GetWindowThreadProcessId(target, nullptr);
  const bool attached = ::AttachThreadInput(self, window, TRUE) != FALSE;
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
  ::SetKeyboardState(keys);
  Click(p);
  const bool done = WaitUntil(taken);
  keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
  ::SetKeyboardState(keys);
  if (attached) ::AttachThreadInput(self, window, FALSE);
  return done;
}

// The main window's content as a 24-bit BMP, for a person to look at. The window paints itself
// first: a page just switched to may not have painted yet.
void Screenshot(HWND window, const std::wstring& path) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const RECT r = ScreenRect(window);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  ::BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  ::GdiFlush();
  const DWORD stride = static_cast<DWORD>((w * 3 + 3) & ~3);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
  file.bfSize = file.bfOffBits + stride * static_cast<DWORD>(h);
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(info.bmiHeader));
  out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(stride * static_cast<DWORD>(h)));
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
}

// One run of tavro.exe with its window.
class Bridge {
 public:
  explicit Bridge(const std::wstring& settings) {
    std::wstring command = L"\"" + Env(L"TAVRO_EXE") + L"\" --settings \"" + settings + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_process))
      return;
    g_program = m_process.dwProcessId;
    if (!WaitUntil([this] { return (m_main = FindMain()) != nullptr; })) return;
    // The main window shows once both pages are in it.
    WaitUntil([this] {
      ::EnumChildWindows(m_main, &Bridge::CollectPage, reinterpret_cast<LPARAM>(this));
      return m_rig && m_panel;
    });
    // The wheel tunes only while the window is the active one: the program's own thread takes
    // the activation a while after it is asked for.
    ::SetForegroundWindow(m_main);
    WaitUntil([this] { return InputStateOf(m_main).hwndActive == m_main; });
  }
  ~Bridge() {
    if (m_process.hProcess == nullptr) return;
    Close();
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
    g_program = 0;
  }
  // Closes the window as its close box does; true when the program then ended.
  bool Close() {
    FailOnMessageBox();
    if (m_main) ::PostMessageW(m_main, WM_CLOSE, 0, 0);
    const bool ended = ::WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(kBound.count())) == WAIT_OBJECT_0;
    if (!ended) ::TerminateProcess(m_process.hProcess, 1);
    m_main = nullptr;
    return ended;
  }

  HWND Main() const { return m_main; }
  HWND RigPage() const { return m_rig; }
  HWND Panel() const { return m_panel; }

 private:
  HWND FindMain() const {
    struct Search {
      DWORD pid;
      HWND found;
    } search{m_process.dwProcessId, nullptr};
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          DWORD pid = 0;
          ::GetWindowThreadProcessId(w, &pid);
          // A message box is a dialog too; the main window is the one with the tabs.
          if (pid == s->pid && ::IsWindowVisible(w) && ClassOf(w) == L"#32770" && HasTabs(w)) {
            s->found = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  static BOOL CALLBACK CollectPage(HWND w, LPARAM p) {
    auto* self = reinterpret_cast<Bridge*>(p);
    if (::GetParent(w) != self->m_main || ClassOf(w) != L"#32770") return TRUE;
    if (::GetDlgItem(w, t103::kDisplay)) self->m_panel = w;
    if (::GetDlgItem(w, t102::kRigRowIds[0].use)) self->m_rig = w;
    return TRUE;
  }

  PROCESS_INFORMATION m_process{};
  HWND m_main = nullptr;
  HWND m_rig = nullptr;
  HWND m_panel = nullptr;
};

std::wstring WorkPath(const std::wstring& name) { return Env(L"TAVRO_WORK") + L"\\" + name; }

// The settings of a run in `language`; the window's own words follow its Language key.
std::wstring SettingsIn(tavro::Language language) {
  return WorkPath(language == tavro::Language::English ? L"tavro-en.ini" : L"tavro-ja.ini");
}

void WriteSettings(const std::wstring& path, tavro::Language language) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  out << "[Rig1]\r\nUse=1\r\nRead=1\r\nMaker=0\r\nCom=4\r\n"
         "[Rig2]\r\nUse=1\r\nRead=0\r\nMaker=3\r\nCom=5\r\n"
         "[DialScan]\r\nMODE_BTN_STR1=CW\r\nMODE_BTN_STR2=USB\r\nMODE_BTN_STR3=LSB\r\nMODE_BTN_SEL=1\r\n"
         // The window's normal rectangle, frame included, larger than the pages' templates.
         "[Window]\r\nLeft=40\r\nTop=30\r\nWidth=1000\r\nHeight=640\r\nLanguage="
      << tavro::LanguageCode(language) << "\r\n";
}

void WriteSettings() { WriteSettings(WorkPath(L"tavro.ini"), tavro::Language::Japanese); }

std::string ReadWhole(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct DuScale {
  double x = 0;
  double y = 0;
};

// Pixels per dialog unit on a page, from the left and top edges of the controls shown: a page
// fills the tab's area, so its size is no measure of the units, but the controls keep their
// template places. The median of the edges' ratios, so a control that the page places itself (the
// pad's frame) does not bend it; edges near the origin, where rounding weighs most, are left out.
template <typename Rows>
DuScale FitDuScale(HWND page, const Rows& rows, int staticId) {
  std::vector<double> xs, ys;
  for (const auto& def : rows) {
    if (def.id == staticId || def.hidden) continue;
    HWND control = ::GetDlgItem(page, def.id);
    if (control == nullptr) continue;
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    if (def.rect.x >= 20) xs.push_back(static_cast<double>(r.left) / def.rect.x);
    if (def.rect.y >= 20) ys.push_back(static_cast<double>(r.top) / def.rect.y);
  }
  const auto median = [](std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  return DuScale{median(xs), median(ys)};
}

// The controls' places, relative to the page: a dialog unit is the same number of pixels
// everywhere on one page, whatever font the system substituted, so each control's edges must
// sit where the template's units put them, to within rounding.
// A caption that the substituted font makes wider may take room to its right, never less.
template <typename Row>
void ExpectPlacedAsTemplate(HWND page, const Row& def, DuScale scale, bool checkHeight, bool mayGrow) {
  const double sx = scale.x;
  const double sy = scale.y;
  HWND control = Control(page, def.id);
  RECT r = ScreenRect(control);
  ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_NEAR(r.left, def.rect.x * sx, 1.5) << def.id;
  EXPECT_NEAR(r.top, def.rect.y * sy, 1.5) << def.id;
  if (mayGrow) {
    EXPECT_GE(r.right - r.left, def.rect.width * sx - 2.5) << def.id;
  } else {
    EXPECT_NEAR(r.right - r.left, def.rect.width * sx, 2.5) << def.id;
  }
  if (checkHeight) {
    EXPECT_NEAR(r.bottom - r.top, def.rect.height * sy, 2.5) << def.id;
  }
}

bool AddedByTheRigPage(int id) {
  const auto in = [id](const auto& ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  return in(t102::kRigNoticeIds) || in(t102::kRigHealthIds) || id == t102::kPortAnnouncementId;
}

// The page's controls from its template: the rig page adds its notice and port lines of its own.
int ChildCount(HWND page) {
  int n = 0;
  for (HWND c = ::GetWindow(page, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (!AddedByTheRigPage(::GetDlgCtrlID(c))) ++n;
  return n;
}

bool HasStyle(HWND w, DWORD bits) { return (static_cast<DWORD>(::GetWindowLongW(w, GWL_STYLE)) & bits) == bits; }

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { WriteSettings(); }
};

// Once in each of the window's languages: the captions are the language's, the places the same.
class WindowLanguageTest : public ::testing::TestWithParam<tavro::Language> {
 protected:
  void SetUp() override {
    WriteSettings(SettingsIn(GetParam()), GetParam());
    tavro::SetOperatorLanguage(GetParam());  // what this side reads off the templates
  }
  void TearDown() override { tavro::SetOperatorLanguage(tavro::Language::Japanese); }
  std::wstring Shot(const wchar_t* page) const {
    const std::string code(tavro::LanguageCode(GetParam()));
    return WorkPath(std::wstring(page) + L"-" + std::wstring(code.begin(), code.end()) + L".bmp");
  }
};

TEST_P(WindowLanguageTest, EveryControlOfBothTemplatesIsThereAsTheTemplateSays) {
  const std::wstring settings = SettingsIn(GetParam());
  Bridge bridge(settings);
  ASSERT_NE(bridge.Main(), nullptr) << "the window opens";
  ASSERT_NE(bridge.RigPage(), nullptr);
  ASSERT_NE(bridge.Panel(), nullptr);

  using K2 = t102::ControlKind;
  const std::map<K2, std::wstring> classes102 = {{K2::Group, L"Button"}, {K2::Check, L"Button"},
                                                 {K2::Combo, L"ComboBox"}, {K2::Edit, L"Edit"},
                                                 {K2::Label, L"Static"}, {K2::Button, L"Button"}};
  EXPECT_EQ(ChildCount(bridge.RigPage()), static_cast<int>(t102::Controls().size()));
  // Each rig in use tells how its port stands in its frame.
  for (int rig : {0, 1}) {
    // The page makes these lines once the station has started, after the window shows.
    HWND health = Control(bridge.RigPage(), t102::kRigHealthIds[static_cast<std::size_t>(rig)]);
    ASSERT_NE(health, nullptr) << "Rig " << rig + 1;
    EXPECT_TRUE(WaitUntil([&] { return !Text(health).empty(); })) << "Rig " << rig + 1;
    // A stop of the Tab walk, just before its row's controls, named for a screen reader (what it
    // answers is checked in the unit suite: Wine cannot carry the object across processes).
    EXPECT_TRUE(HasStyle(health, WS_TABSTOP | WS_VISIBLE)) << "Rig " << rig + 1;
    HWND group = Control(bridge.RigPage(), t102::kRigRowIds[static_cast<std::size_t>(rig)].group);
    EXPECT_EQ(::GetWindow(health, GW_HWNDNEXT), group) << "Rig " << rig + 1;
    EXPECT_NE(Send(health, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0) << "Rig " << rig + 1;
    // It covers the frame's top line only where its text is, right of the notice's place.
    RECT line{}, frame{};
    ::GetWindowRect(health, &line);
    ::GetWindowRect(group, &frame);
    EXPECT_LT(line.right - line.left, (frame.right - frame.left) / 2) << "Rig " << rig + 1;
    EXPECT_LE(line.right, frame.right) << "Rig " << rig + 1;
  }
  const DuScale scale102 = FitDuScale(bridge.RigPage(), t102::Controls(), t102::kStaticId);
  for (int id : {t102::kRigRowIds[1].use, t102::kRigRowIds[1].kind, t102::kHamlogUse})
    EXPECT_NE(Send(Control(bridge.RigPage(), id), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0)
        << "control " << id << " answers a screen reader's request with the name that says its rig";
  for (const t102::ControlSpec& def : t102::Controls()) {
    if (def.id == t102::kStaticId) continue;
    HWND control = Control(bridge.RigPage(), def.id);
    ASSERT_NE(control, nullptr) << def.id;
    EXPECT_EQ(ClassOf(control), classes102.at(def.kind)) << def.id;
    if (def.kind != K2::Edit && def.kind != K2::Combo) {
      EXPECT_EQ(Text(control), Wide(def.caption)) << def.id;
    }
    EXPECT_EQ(HasStyle(control, WS_VISIBLE), !def.hidden) << def.id;
    // A closed drop-down list takes the height of its font, not of its rectangle.
    if (!def.hidden) {
      ExpectPlacedAsTemplate(bridge.RigPage(), def, scale102, def.kind != K2::Combo,
                             def.kind == K2::Check || def.kind == K2::Label || def.kind == K2::Combo);
    }
  }

  using K3 = t103::ControlKind;
  const std::map<K3, std::wstring> classes103 = {
      {K3::Label, L"Static"}, {K3::Display, L"Static"}, {K3::Dial, L"TavroJogDial"}, {K3::Check, L"Button"},
      {K3::Toggle, L"Button"}, {K3::Edit, L"Edit"}, {K3::Button, L"Button"}, {K3::Frame, L"Static"},
      {K3::Area, L"Static"}};
  // The template's controls, and the line that tells of a frequency beyond the panel.
  EXPECT_EQ(ChildCount(bridge.Panel()), static_cast<int>(t103::Controls().size()) + 1);
  EXPECT_NE(::GetDlgItem(bridge.Panel(), t103::kRangeNoticeId), nullptr);
  const DuScale scale103 = FitDuScale(bridge.Panel(), t103::Controls(), t103::kStaticId);
  for (const t103::ControlSpec& def : t103::Controls()) {
    if (def.id == t103::kStaticId) continue;
    HWND control = Control(bridge.Panel(), def.id);
    ASSERT_NE(control, nullptr) << def.id;
    EXPECT_EQ(ClassOf(control), classes103.at(def.kind)) << def.id;
    if (def.kind == K3::Label || def.kind == K3::Check) {
      EXPECT_EQ(Text(control), Wide(def.caption)) << def.id;
    }
    if (def.kind == K3::Toggle) {
      EXPECT_TRUE(HasStyle(control, BS_PUSHLIKE | BS_AUTOCHECKBOX)) << def.id;
    }
    EXPECT_EQ(HasStyle(control, WS_VISIBLE), !def.hidden) << def.id;
    // The pad's frame is placed around the pad at start-up.
    if (!def.hidden && def.kind != K3::Frame)
      ExpectPlacedAsTemplate(bridge.Panel(), def, scale103, true,
                             def.kind == K3::Check || def.kind == K3::Label || def.kind == K3::Display);
  }
  // The pad's frame surrounds the pad.
  const RECT top = ScreenRect(Control(bridge.Panel(), t103::kFrameTop));
  const RECT bottom = ScreenRect(Control(bridge.Panel(), t103::kFrameBottom));
  const RECT pad = ScreenRect(Control(bridge.Panel(), t103::kClickPad));
  EXPECT_LE(top.bottom, pad.top);
  EXPECT_GE(bottom.top, pad.bottom - 1);

  // The main window: the tab control with its two pages, the link line at the foot.
  HWND tabs = Control(bridge.Main(), tavro::main_dialog::kTabControlId);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(Send(tabs, TCM_GETITEMCOUNT), 2);
  EXPECT_EQ(Send(tabs, TCM_GETCURSEL), 1) << "the panel is shown first";
  EXPECT_TRUE(::IsWindowVisible(bridge.Panel()));
  EXPECT_FALSE(::IsWindowVisible(bridge.RigPage()));
  HWND link = Control(bridge.Main(), tavro::main_dialog::kLinkControlId);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(Text(link).rfind(L"TAVRO v", 0), 0u);
  RECT client;
  ::GetClientRect(bridge.Main(), &client);
  RECT linkRect = ScreenRect(link);
  ::MapWindowPoints(nullptr, bridge.Main(), reinterpret_cast<POINT*>(&linkRect), 2);
  EXPECT_EQ(linkRect.bottom, client.bottom) << "the link sits on the bottom edge";
  EXPECT_EQ(Text(bridge.Main()).rfind(L"TAVRO v", 0), 0u);
  // [Window] is the normal rectangle with the frame, as the system's placement has it.
  const RECT frame = ScreenRect(bridge.Main());
  EXPECT_EQ(frame.left, 40);
  EXPECT_EQ(frame.top, 30);
  EXPECT_EQ(frame.right - frame.left, 1000);
  EXPECT_EQ(frame.bottom - frame.top, 640);
  // Both pages fill the tab's display area of the larger window, above the strip along its foot.
  const RECT tabArea = ScreenRect(tabs);
  for (HWND page : {bridge.Panel(), bridge.RigPage()}) {
    const RECT r = ScreenRect(page);
    EXPECT_LE(r.left - tabArea.left, 8);
    EXPECT_LE(tabArea.right - r.right, 8);
    EXPECT_LE(r.top - tabArea.top, 8);
    EXPECT_LE(tabArea.bottom - r.bottom, 40) << "only the tab strip below the page";
  }

  // A person looks at both pages.
  Screenshot(bridge.Main(), Shot(L"panel"));
  const RECT tabsRect = ScreenRect(tabs);
  const RECT panelRect = ScreenRect(bridge.Panel());
  Click(POINT{tabsRect.left + 30, (panelRect.bottom + tabsRect.bottom) / 2});
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(bridge.RigPage()) != FALSE; })) << "a click on the first tab";
  EXPECT_FALSE(::IsWindowVisible(bridge.Panel()));
  Screenshot(bridge.Main(), Shot(L"rig"));

  // The link line says the language's words too (a tab's text cannot be read from another
  // process: the tab control's messages carry no text across).
  EXPECT_NE(Text(link).find(Wide(tavro::TemplateText(tavro::main_dialog::kCreditLineAfterVersion))), std::wstring::npos);

  ASSERT_TRUE(bridge.Close());
  const std::string saved = ReadWhole(settings);
  for (const char* key : {"Left=40\r\n", "Top=30\r\n", "Width=1000\r\n", "Height=640\r\n"})
    EXPECT_NE(saved.find(key), std::string::npos) << key << " comes back unchanged:\n" << saved;
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguageTest,
                         ::testing::Values(tavro::Language::Japanese, tavro::Language::English),
                         [](const auto& info) { return std::string(tavro::LanguageCode(info.param)); });

TEST_F(WindowTest, OperatingThePanelTunesTheFollowerAndSettingsComeBack) {
  RECT placed{};
  std::wstring memory0;
  long long stored = 0;
  {
    // The simulators run on from the test before: only what they hear from now on counts.
    const std::size_t followerBefore = FollowerLines().size();
    const std::size_t readerBefore = ReaderLines().size();
    Bridge bridge(WorkPath(L"tavro.ini"));
    ASSERT_NE(bridge.Panel(), nullptr);
    HWND panel = bridge.Panel();
    // The follower hears of the reader first. The reader's answer to the bridge's start-up ask
    // overrules a mode picked before the bridge has read it, as the rig's own state should; the
    // bridge reads what a rig said before it relays the panel's next change, so the panel is
    // turned once the reader has answered, and a mode picked after that turn has reached the
    // follower.
    ASSERT_TRUE(WaitUntil([&] { return FollowerGot("rx set-freq 14074000", followerBefore); })) << LastFollowerFreq();
    // The simulator answers a command before it writes its line.
    ASSERT_TRUE(WaitUntil([&] { return ReaderGot("rx read-mode", readerBefore); })) << "the bridge asks the reader";

    // A quarter turn clockwise on the ring, from twelve to three o'clock.
    HWND dial = Control(panel, t103::kDial);
    HWND display = Control(panel, t103::kDisplay);
    const RECT d = ScreenRect(dial);
    const POINT c = Centre(dial);
    const int ring = std::min(d.right - d.left, d.bottom - d.top) * 2 / 5;
    const long long before = LastFollowerFreq();
    MoveTo(POINT{c.x, c.y - ring});
    Press(POINT{c.x, c.y - ring}, MOUSEEVENTF_LEFTDOWN);
    POINT on{};
    for (int step = 1; step <= 12; ++step) {
      const double a = step * 3.14159265358979 / 24;
      on = POINT{c.x + static_cast<LONG>(ring * std::sin(a)), c.y - static_cast<LONG>(ring * std::cos(a))};
      MoveTo(on, kDragPace);
    }
    Press(on, MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(WaitUntil([&] { return LastFollowerFreq() > before; })) << "a clockwise drag tunes up";
    EXPECT_TRUE(ReadUntil([&] { return Text(display).find(L"14.07") != std::wstring::npos; }, true)) << Text(display);

    // One wheel notch over the dial, once the dial has let the mouse go (the drag is over) and
    // the drag's last frequency has reached the follower.
    ASSERT_TRUE(WaitUntil([&] { return !MouseCaptured(dial) && FollowerHasTheDisplay(display); }))
        << LastFollowerFreq() << " sent, " << DisplayedHz(display) << " shown";
    const long long dragged = LastFollowerFreq();
    MoveTo(c);
    Press(c, MOUSEEVENTF_WHEEL, WHEEL_DELTA);
    ASSERT_TRUE(WaitUntil([&] { return LastFollowerFreq() != dragged; })) << "a wheel notch tunes";

    // A mode button, once the turns above have shown that the bridge has read the reader's
    // answer to its start-up ask.
    std::size_t seen = FollowerLines().size();
    HWND lsb = Control(panel, t103::kModeButtons[2]);
    Click(Centre(lsb));
    EXPECT_TRUE(WaitUntil([&] { return FollowerGot("rx set-mode LSB", seen); })) << "a click on the LSB button";
    EXPECT_EQ(ReadUntil([&] { return Send(lsb, BM_GETCHECK); }, BST_CHECKED), BST_CHECKED);

    // A right click on a mode button opens menu 134.
    const POINT cw = Centre(Control(panel, t103::kModeButtons[0]));
    MoveTo(cw);
    Press(cw, MOUSEEVENTF_RIGHTDOWN);
    Press(cw, MOUSEEVENTF_RIGHTUP);
    HWND menu = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (menu = ::FindWindowW(L"#32768", nullptr)) && ::IsWindowVisible(menu); }))
        << "the mode menu opens";
    if (menu) {
      ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
      EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(menu); })) << "Escape closes the menu";
    }


    // A screen reader's request reaches the dial and the controls without a caption, which a
    // standard control would leave to the system (what they answer is checked in the unit suite:
    // Wine cannot carry the object across processes).
    for (int id : {t103::kDial, t103::kStepBoxes[0][2], t103::kModeButtons[0], t103::kAngleEdits[0]}) {
      EXPECT_NE(Send(Control(panel, id), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0)
          << "control " << id << " answers a screen reader's request with its named object";
    }

    // Ctrl+click stores the frequency in M0, once the wheel's step has reached the follower; a
    // later click recalls it.
    ASSERT_TRUE(WaitUntil([&] { return FollowerHasTheDisplay(display); }));
    stored = LastFollowerFreq();
    HWND m0 = Control(panel, t103::kMemoryButtons[0]);
    ASSERT_TRUE(CtrlClick(m0, Centre(m0), [&] { return !Text(m0).empty(); })) << "Ctrl+click stores";
    memory0 = Text(m0);
    MoveTo(c);
    Press(c, MOUSEEVENTF_WHEEL, WHEEL_DELTA);
    Press(c, MOUSEEVENTF_WHEEL, WHEEL_DELTA);
    ASSERT_TRUE(WaitUntil([&] { return LastFollowerFreq() != stored; }));
    Click(Centre(m0));
    EXPECT_TRUE(WaitUntil([&] { return LastFollowerFreq() == stored; })) << "a click recalls M0";

    // M1 a little higher; with both ticked, the scan takes the follower to each in turn. The
    // program takes the Ctrl+click after the wheel's notches, so once M1 holds a frequency the
    // display shows the last of them, and the follower is to be sent the same.
    MoveTo(c);
    for (int i = 0; i < 3; ++i) Press(c, MOUSEEVENTF_WHEEL, WHEEL_DELTA);
    HWND m1 = Control(panel, t103::kMemoryButtons[1]);
    ASSERT_TRUE(CtrlClick(m1, Centre(m1), [&] { return !Text(m1).empty(); })) << "Ctrl+click stores";
    ASSERT_TRUE(WaitUntil([&] { return FollowerHasTheDisplay(display); }));
    const long long higher = LastFollowerFreq();
    ASSERT_NE(higher, stored);
    for (int slot : {0, 1}) Send(Control(panel, t103::kMemoryChecks[static_cast<std::size_t>(slot)]), BM_CLICK);
    Send(Control(panel, t103::kScanContinue), BM_CLICK);
    seen = FollowerLines().size();
    HWND scan = Control(panel, t103::kScanStart);
    Send(scan, BM_CLICK);
    const auto reached = [&](long long freq) {
      return [&, freq] { return FollowerGot("rx set-freq " + std::to_string(freq), seen); };
    };
    EXPECT_TRUE(WaitUntil(reached(stored))) << "the scan reaches M0";
    EXPECT_TRUE(WaitUntil(reached(higher))) << "the scan reaches M1";
    Send(scan, BM_CLICK);

    placed = ScreenRect(bridge.Main());
    ASSERT_TRUE(bridge.Close()) << "the close box ends the program";
  }
  // Everything above was saved and comes back: the panel shows the memories and the mode button
  // once the station has started, a little after the window shows.
  Bridge again(WorkPath(L"tavro.ini"));
  ASSERT_NE(again.Panel(), nullptr);
  HWND panel = again.Panel();
  EXPECT_EQ(ReadUntil([&] { return Text(Control(panel, t103::kMemoryButtons[0])); }, memory0), memory0);
  EXPECT_EQ(ReadUntil([&] { return Send(Control(panel, t103::kMemoryChecks[1]), BM_GETCHECK); }, BST_CHECKED),
            BST_CHECKED);
  EXPECT_EQ(ReadUntil([&] { return Send(Control(panel, t103::kModeButtons[2]), BM_GETCHECK); }, BST_CHECKED),
            BST_CHECKED);
  const auto placement = [](const RECT& r) {
    return std::array<LONG, 4>{r.left, r.top, r.right - r.left, r.bottom - r.top};
  };
  EXPECT_EQ(ReadUntil([&] { return placement(ScreenRect(again.Main())); }, placement(placed)), placement(placed));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (Env(L"TAVRO_EXE").empty() || Env(L"TAVRO_WORK").empty() || Env(L"TAVRO_FOLLOWER").empty() ||
      Env(L"TAVRO_READER").empty()) {
    std::fputs("set TAVRO_EXE, TAVRO_WORK, TAVRO_FOLLOWER and TAVRO_READER\n", stderr);
    return 2;
  }
  return RUN_ALL_TESTS();
}
