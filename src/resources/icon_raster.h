#pragma once
// The program's icon (resource 128) drawn into pixels from its shapes, at any size, by one
// drawing that every front end shows: premultiplied 0xAARRGGBB words, rows top to bottom.

#include <cstdint>
#include <vector>

namespace tavro {

// `size` x `size` pixels, each the average of 4 x 4 samples, so the edges are smooth.
std::vector<std::uint32_t> DrawProgramIcon(int size);

}  // namespace tavro
