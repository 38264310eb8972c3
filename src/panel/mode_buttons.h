#pragma once
// The remote panel's eight mode buttons: they learn the mode names the rig link brings, light the
// one the radio is in, ask for a mode when the operator clicks one, and carry out the context
// menu's swap and clear commands. Positions are 0..7, left to right, top row first.
//
// The buttons reach the rig link only through IModeRequest (its current mode), and learn whether a
// click came from the operator through IModeButtonFocus, which the view implements; without a
// view no button ever holds the focus.

#include <array>
#include <functional>
#include <string>

#include "riglink/rig_link_state.h"

namespace tavro {

inline constexpr int kModeButtonCount = 8;

// The rig link's current mode: read to compare, written to ask the poll cycle for a change.
class IModeRequest {
 public:
  virtual ~IModeRequest() = default;
  virtual const std::string& CurrentMode() const = 0;
  virtual void RequestMode(const std::string& name) = 0;
};

// The current mode held in the shared run-time state.
class RigLinkModeRequest final : public IModeRequest {
 public:
  explicit RigLinkModeRequest(RigLinkState& state) : m_state(state) {}
  const std::string& CurrentMode() const override { return m_state.currentMode; }
  void RequestMode(const std::string& name) override { m_state.currentMode = name; }

 private:
  RigLinkState& m_state;
};

// What only the view knows about the buttons' keyboard focus.
class IModeButtonFocus {
 public:
  virtual ~IModeButtonFocus() = default;
  // The button holds the keyboard focus, which is how a click by the operator is told apart
  // from the program's own changes.
  virtual bool HasFocus(int position) const = 0;
  // Disables the button and enables it again, so it lets go of the focus after a swap.
  virtual void CycleEnabled(int position) = 0;
  // Gives the button the keyboard focus back, where the cycle took it away.
  virtual void GiveFocus(int position) = 0;
};

// The buttons on screen: their focus, and how each one looks.
class IModeButtonsView : public IModeButtonFocus {
 public:
  // Button `position` shows `caption` (empty for a free button) and is lit or not.
  virtual void ShowButton(int position, const std::string& caption, bool lit) = 0;
};

class CModeButtons {
 public:
  // `request` must outlive the buttons.
  explicit CModeButtons(IModeRequest& request);
  // The view's focus, or nullptr when the view goes away.
  void SetFocusSource(IModeButtonFocus* focus) { m_focus = focus; }
  // The view the buttons are shown on: its focus is asked, and it is painted now and after every
  // change. nullptr when the view goes away.
  void AttachView(IModeButtonsView* view);
  // Paints every button on the attached view.
  void Repaint() const;

  const std::string& Caption(int position) const { return m_captions.at(Index(position)); }
  bool Lit(int position) const { return m_lit.at(Index(position)); }
  int SelectedMode() const { return m_selectedMode; }
  bool ModeMenuBusy() const { return m_modeMenuBusy; }
  const std::string& LastModeText() const { return m_lastModeText; }

  // A caption from the settings file; it is shown as stored, whatever the name.
  void SetCaption(int position, std::string caption);
  // The mode of the latest news from another source, kept for the swap's ShowMode.
  void SetLastModeText(std::string mode) { m_lastModeText = std::move(mode); }

  // The operator's choice of a mode; also the restore at start-up.
  void SelectModeButton(int position);
  // A mode name brought by the poll cycle: light the button that shows it, or learn it.
  void ShowMode(const std::string& name);
  // A click on the button at `position`; acts only for the operator's own click.
  void OnButtonClicked(int position);

  // The swap submenu's item texts for a menu opened on button `clicked`: "%d   %s", the clicked
  // one marked "[選択]" (that item is shown greyed).
  std::array<std::string, kModeButtonCount> SwapMenuItemTexts(int clicked) const;
  // A command of menu 134 chosen on button `clicked`; other commands do nothing.
  void OnMenuCommand(int clicked, int command);

  // The position saved as the lit one: the highest lit position, 0 when none is lit.
  int LitPositionToSave() const;

  // Called after the buttons changed, so the view can repaint.
  void SetChangeListener(std::function<void()> listener) { m_changed = std::move(listener); }

 private:
  static std::size_t Index(int position) { return static_cast<std::size_t>(position); }
  static bool ValidPosition(int position) { return position >= 0 && position < kModeButtonCount; }
  void LightAlone(int position);
  void Swap(int clicked, int other);
  bool HasFocus(int position) const { return m_focus && m_focus->HasFocus(position); }
  void NotifyChanged();

  IModeRequest& m_request;
  IModeButtonFocus* m_focus = nullptr;
  IModeButtonsView* m_view = nullptr;
  std::array<std::string, kModeButtonCount> m_captions{};
  std::array<bool, kModeButtonCount> m_lit{};
  int m_selectedMode = -1;
  bool m_modeMenuBusy = false;
  std::string m_lastModeText;
  std::function<void()> m_changed;
};

}  // namespace tavro
