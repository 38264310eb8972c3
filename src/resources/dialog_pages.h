#pragma once
// The in-memory dialog templates of the two pages, made from the same tables the other front end
// reads: each control's class and style follow its kind, its rectangle and caption the table.

#include <cstdint>
#include <string_view>
#include <vector>

#include "resources/dialog_template_bytes.h"

namespace tavro {

struct PageTemplate {
  DialogHeader header;
  std::vector<DialogItem> items;
  std::vector<std::uint8_t> Bytes() const { return BuildDialogTemplate(header, items); }
};

// The registered class of the jog dial's window.
inline constexpr std::u16string_view kJogDialClass = u"TavroJogDial";
// A drop-down list's rectangle in a template covers its open list too; the table gives the
// closed box, so this much is added below it.
inline constexpr int kDropListExtraDu = 120;

PageTemplate RigPageTemplate();
PageTemplate RemotePanelTemplate();
// The main window: the tab control over the whole client, the link line, and the template's own
// OK and Cancel, hidden.
PageTemplate MainDialogTemplate(std::string_view linkCaption);

}  // namespace tavro
