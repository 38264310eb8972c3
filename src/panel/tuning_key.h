#pragma once
// Keys that tune the panel while its dial has the keyboard focus.

namespace tavro {

enum class TuningKey { Up, Down, Left, Right, PageUp, PageDown };

}  // namespace tavro
