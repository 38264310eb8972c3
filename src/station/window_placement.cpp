/*
 * Loads and saves the window's rectangle as four integer settings, replacing a stored size that is
 * zero or negative.
 */
#include "station/window_placement.h"

namespace tavro {

WindowPlacement WindowPlacementSettings::Load(const IProfile& profile, const WindowPlacement& asCreated) {
  WindowPlacement p;
  p.left = profile.GetInt(kSection, "Left", asCreated.left);
  p.top = profile.GetInt(kSection, "Top", asCreated.top);
  p.height = profile.GetInt(kSection, "Height", asCreated.height);
  p.width = profile.GetInt(kSection, "Width", asCreated.width);
  if (p.width <= 0) p.width = asCreated.width;
  if (p.height <= 0) p.height = asCreated.height;
  return p;
}

bool WindowPlacementSettings::Save(IProfile& profile, const WindowPlacement& placement) {
  profile.BeginUpdate();
  bool ok = profile.WriteInt(kSection, "Left", placement.left);
  // The write stands left of `&& ok`, so one failed key does not keep the later ones from being
  // written. EndUpdate below comes first for the same reason: the update is closed even after a
  // failure.
  ok = profile.WriteInt(kSection, "Top", placement.top) && ok;
  ok = profile.WriteInt(kSection, "Height", placement.height) && ok;
  ok = profile.WriteInt(kSection, "Width", placement.width) && ok;
  return profile.EndUpdate() && ok;
}

}  // namespace tavro
