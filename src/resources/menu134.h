#pragma once
// Menu 134, the mode buttons' context menu: its one popup "POPUP1" as a table of items with their
// texts and command numbers. The view builds the menu from this table and nothing else.
// Texts are UTF-8.

#include <span>
#include <string_view>

#include "resources/language.h"

namespace tavro::menu134 {

inline constexpr int kMenuId = 134;
inline constexpr std::string_view kPopupName = "POPUP1";

inline constexpr int kClearOne = 32781;   // clear the clicked button's mode name
inline constexpr int kSwapFirst = 32782;  // swap with position t: kSwapFirst + t, t = 0..7
inline constexpr int kSwapCount = 8;
inline constexpr int kClearAll = 32792;   // clear every mode name

enum class ItemKind { Command, Submenu, Separator };

struct MenuItem {
  ItemKind kind = ItemKind::Command;
  std::string_view text;
  int command = 0;                    // Command items only
  std::span<const MenuItem> children; // Submenu items only
};

// The items of "POPUP1", top to bottom, in `language` (template_texts.h).
std::span<const MenuItem> Popup(Language language = OperatorLanguage());

// Position of the swap submenu in Popup(); its items are the positions 0..7 in order.
inline constexpr int kSwapSubmenuIndex = 0;

}  // namespace tavro::menu134
