#pragma once
// What a screen reader calls a memory button: its slot and the frequency it holds, since the
// caption alone ("    7.000000") does not say which memory it is, and an empty one says nothing.

#include <string>
#include <string_view>

namespace tavro {

// "M<slot> <caption without its blanks>", or "M<slot> empty" for an empty caption.
std::string MemoryButtonName(int slot, std::string_view caption);

}  // namespace tavro
