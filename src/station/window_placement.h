#pragma once
// The main window's normal (restored) rectangle in section "Window" of the settings file.

#include "platform/profile.h"

namespace tavro {

struct WindowPlacement {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowPlacement&) const = default;
};

class WindowPlacementSettings {
 public:
  static constexpr const char* kSection = "Window";

  // Reads Left, Top, Height and Width in that order; each missing or unreadable key keeps its
  // value from `asCreated`, and so does a width or height of nothing or less: it would leave a
  // window nobody can see or grab, and only a damaged file holds one. Positions are taken as
  // read, even off the screen.
  static WindowPlacement Load(const IProfile& profile, const WindowPlacement& asCreated);
  // Writes Left, Top, Height and Width in that order, as one save.
  static bool Save(IProfile& profile, const WindowPlacement& placement);
};

}  // namespace tavro
