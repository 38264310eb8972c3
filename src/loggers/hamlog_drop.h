#pragma once
// Setting HAMLOG's folder by dropping its program, any file of its folder or a shortcut to them
// onto the rig-control page. A symbolic link is a shortcut and resolves to its target; so does a
// ".desktop" launcher whose Exec names an absolute path, and on Windows a ".lnk" shortcut. Paths
// may separate folders with '/' or '\\'.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_box.h"
#include "riglink/poll_cycle.h"

namespace tavro {

inline constexpr std::string_view kHamlogExecutable = "Hamlogw.exe";
// The box for a folder without it: OperatorText::kHamlogMissing, in the window's language.

// The program a launcher's text starts: the first word of the Exec key of its "[Desktop Entry]"
// group, unquoted; nullopt when there is none or it is not an absolute path.
std::optional<std::string> DesktopEntryProgram(std::string_view text);

// What a dropped item stands for: the target of a shortcut (empty when it cannot be resolved),
// else the item itself.
std::string ResolveDroppedItem(const std::string& name);

// Takes the first of the dropped `names` (full paths; the rest are ignored). When "Hamlogw.exe"
// is a file in the folder of what it stands for, that folder (ending in its separator) goes into the
// group's folder box and true is returned; otherwise the missing-file message is shown and the box
// keeps its text.
bool OnDropFiles(const std::vector<std::string>& names, HamlogGroup& group, IMessageBox& messages);

}  // namespace tavro
