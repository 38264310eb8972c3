/*
 * Serves the swap-and-clear popup from constant tables. The English rows are copies of the
 * Japanese ones with their texts looked up, made once on first use, so both languages share one
 * order and one set of commands.
 */
#include "resources/menu134.h"

#include <array>

#include "resources/template_texts.h"

namespace tavro::menu134 {
namespace {

using K = ItemKind;

constexpr std::array<MenuItem, kSwapCount> kSwapItems = {{
    {K::Command, "&1", kSwapFirst + 0, {}},
    {K::Command, "&2", kSwapFirst + 1, {}},
    {K::Command, "&3", kSwapFirst + 2, {}},
    {K::Command, "&4", kSwapFirst + 3, {}},
    {K::Command, "&5", kSwapFirst + 4, {}},
    {K::Command, "&6", kSwapFirst + 5, {}},
    {K::Command, "&7", kSwapFirst + 6, {}},
    {K::Command, "&8", kSwapFirst + 7, {}},
}};

constexpr std::array<MenuItem, 4> kPopup = {{
    {K::Submenu, "この位置を入れ替える(&X)", 0, kSwapItems},
    {K::Command, "このモード名称を消す(&E)", kClearOne, {}},
    {K::Separator, {}, 0, {}},
    {K::Command, "すべてを消す (&D)", kClearAll, {}},
}};

// Only the four texts change; the copied submenu row still points at kSwapItems, whose digits
// serve both languages.
std::array<MenuItem, 4> InEnglish() {
  std::array<MenuItem, 4> items = kPopup;
  for (MenuItem& item : items) item.text = TemplateText(Language::English, item.text);
  return items;
}

}  // namespace

std::span<const MenuItem> Popup(Language language) {
  static const std::array<MenuItem, 4> kEnglish = InEnglish();
  if (language == Language::English) return kEnglish;
  return kPopup;
}

}  // namespace tavro::menu134
