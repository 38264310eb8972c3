#pragma once
// Windows names a serial port "COM3", and the same port "\\.\COM3" in its device namespace, in
// any case. Only the _win32 twins include this.

#include <string>
#include <string_view>

namespace tavro::win32 {

// "COM3" for "COM3", "com3" and "\\.\COM3"; empty when `path` names no COM port that way.
std::string ComPortName(std::string_view path);

}  // namespace tavro::win32
