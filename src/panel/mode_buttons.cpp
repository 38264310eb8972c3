#include "panel/mode_buttons.h"
#include "resources/operator_texts.h"

#include <algorithm>
#include <string_view>

#include "resources/menu134.h"

namespace tavro {
namespace {

// Learnt names go onto the first free of these; when all are named the last button is reused.
constexpr int kLearnablePositions = kModeButtonCount - 1;

}  // namespace

CModeButtons::CModeButtons(IModeRequest& request) : m_request(request) {}

void CModeButtons::SetCaption(int position, std::string caption) {
  if (!ValidPosition(position)) return;
  m_captions[Index(position)] = std::move(caption);
  NotifyChanged();
}

void CModeButtons::SelectModeButton(int position) {
  if (!ValidPosition(position)) return;
  const std::string& name = m_captions[Index(position)];
  if (!name.empty()) {
    m_selectedMode = position;
    if (name != m_request.CurrentMode()) m_request.RequestMode(name);
    LightAlone(position);
  } else if (m_selectedMode >= 0) {
    // A free button: the lit state goes back to the button last chosen.
    LightAlone(m_selectedMode);
  }
  NotifyChanged();
}

void CModeButtons::ShowMode(const std::string& name) {
  if (name.empty()) return;
  const auto shown = std::find(m_captions.begin(), m_captions.end(), name);
  if (shown != m_captions.end()) {
    const int position = static_cast<int>(shown - m_captions.begin());
    // The radio's mode is lit, but it becomes the operator's choice only when the operator is on
    // that button.
    LightAlone(position);
    if (!m_modeMenuBusy && HasFocus(position)) SelectModeButton(position);
  } else {
    const auto learnable = m_captions.begin() + kLearnablePositions;
    const auto free = std::find(m_captions.begin(), learnable, std::string());
    const int position =
        free != learnable ? static_cast<int>(free - m_captions.begin()) : kModeButtonCount - 1;
    m_captions[Index(position)] = name;
    LightAlone(position);
    SelectModeButton(position);
  }
  NotifyChanged();
}

void CModeButtons::OnButtonClicked(int position) {
  if (!ValidPosition(position) || m_modeMenuBusy || !HasFocus(position)) {
    NotifyChanged();  // the view undoes whatever the click did to the button's look
    return;
  }
  SelectModeButton(position);
}

std::array<std::string, kModeButtonCount> CModeButtons::SwapMenuItemTexts(int clicked) const {
  std::array<std::string, kModeButtonCount> texts;
  for (int i = 0; i < kModeButtonCount; ++i) {
    std::string caption = m_captions[Index(i)];
    if (i == clicked) caption += OperatorTextFor(OperatorText::kSelectedMark);
    texts[Index(i)] = std::to_string(i + 1) + "   " + caption;
  }
  return texts;
}

void CModeButtons::OnMenuCommand(int clicked, int command) {
  if (!ValidPosition(clicked)) return;
  // Clearing a name never asks the radios for anything.
  if (command == menu134::kClearOne) {
    m_captions[Index(clicked)].clear();
  } else if (command == menu134::kClearAll) {
    for (std::string& caption : m_captions) caption.clear();
  } else if (command >= menu134::kSwapFirst && command < menu134::kSwapFirst + menu134::kSwapCount) {
    Swap(clicked, command - menu134::kSwapFirst);
  } else {
    return;
  }
  NotifyChanged();
}

void CModeButtons::Swap(int clicked, int other) {
  m_modeMenuBusy = true;
  std::swap(m_captions[Index(clicked)], m_captions[Index(other)]);
  m_lit[Index(clicked)] = false;
  m_lit[Index(other)] = false;
  // Light whichever button now shows the radio's mode; the busy flag keeps this from counting as
  // the operator's choice.
  ShowMode(m_lastModeText);
  if (m_focus) {
    // A keyboard user stays where the menu was opened: the cycle moves the focus on to a
    // neighbour, so it is handed back to whichever of the two held it.
    const int focused = m_focus->HasFocus(clicked) ? clicked : m_focus->HasFocus(other) ? other : -1;
    m_focus->CycleEnabled(clicked);
    m_focus->CycleEnabled(other);
    if (focused >= 0) m_focus->GiveFocus(focused);
  }
  m_modeMenuBusy = false;
}

int CModeButtons::LitPositionToSave() const {
  for (int i = kModeButtonCount - 1; i >= 0; --i)
    if (m_lit[Index(i)]) return i;
  return 0;
}

void CModeButtons::LightAlone(int position) {
  for (int i = 0; i < kModeButtonCount; ++i) m_lit[Index(i)] = i == position;
}

void CModeButtons::AttachView(IModeButtonsView* view) {
  m_view = view;
  m_focus = view;
  Repaint();
}

void CModeButtons::Repaint() const {
  if (m_view == nullptr) return;
  for (int i = 0; i < kModeButtonCount; ++i) m_view->ShowButton(i, Caption(i), Lit(i));
}

void CModeButtons::NotifyChanged() {
  Repaint();
  if (m_changed) m_changed();
}

}  // namespace tavro
