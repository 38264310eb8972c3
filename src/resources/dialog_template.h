#pragma once
// What every dialog template table shares: rectangles in dialog units and the lookup of a
// control by its number.

#include <algorithm>
#include <span>

namespace tavro {

struct DialogRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const DialogRect&, const DialogRect&) = default;
};

// Labels that the code never addresses carry no number.
inline constexpr int kStaticControlId = -1;

// The control of `controls` with number `id`, or nullptr when there is none.
template <typename Control>
const Control* FindControlById(std::span<const Control> controls, int id) {
  if (id == kStaticControlId) return nullptr;
  const auto it = std::find_if(controls.begin(), controls.end(), [id](const Control& c) { return c.id == id; });
  return it == controls.end() ? nullptr : &*it;
}

}  // namespace tavro
