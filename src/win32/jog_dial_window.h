#pragma once
// The jog dial on Windows: an owner-drawn window in the dial's place of the panel template. It
// draws what the dial model's geometry says, feeds the model client points (with the mouse
// captured while a drag or a Down/Up repeat runs), and passes the wheel and the tuning keys to
// the panel. A screen reader finds it by its name and reads the frequency as its value.

#include <windows.h>

#include <string>

#include "win32/control_accessible.h"

namespace tavro {
class CMyProjectDlg;
}

namespace tavro::win32 {

class JogDialWindow final : public AccessibleSource {
 public:
  static constexpr const wchar_t* kClassName = L"TavroJogDial";
  // Once per process, before a template naming the class is made into a window.
  static bool RegisterClass();

  // Takes over the template's dial window `hwnd`. `panel` must outlive this object.
  JogDialWindow(HWND hwnd, CMyProjectDlg& panel, std::string accessibleName);
  ~JogDialWindow() override;
  JogDialWindow(const JogDialWindow&) = delete;
  JogDialWindow& operator=(const JogDialWindow&) = delete;

  HWND Handle() const { return m_hwnd; }
  CMyProjectDlg& Panel() const { return m_panel; }
  std::string AccessibleName() const override { return m_name; }
  // The frequency shown, as a screen reader reads the dial's value ("7.050000").
  std::optional<std::string> AccessibleValue() const override;
  // The keys it takes.
  std::optional<std::string> AccessibleDescription() const override;
  std::optional<LONG> AccessibleRole() const override { return ROLE_SYSTEM_DIAL; }
  // Repaints the knob and tells a screen reader that the value changed.
  void FrequencyChanged();
  void Repaint();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void SyncGeometry();
  void Paint(HDC target);
  bool InsideMainWindow(POINT client) const;
  void OnButtonDown(bool left, POINT p);
  void OnMove(POINT p);
  void OnButtonUp(bool left);
  bool OnKey(WPARAM key, LPARAM flags);
  void OnKeyUp(WPARAM key);

  HWND m_hwnd;
  CMyProjectDlg& m_panel;
  std::string m_name;
};

}  // namespace tavro::win32
