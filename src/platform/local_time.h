#pragma once
// Calendar time in the machine's own time zone, which each system's C library spells its own way.

#include <ctime>

namespace tavro {

// `when` broken down in local time; all fields zero when the system cannot convert it.
std::tm LocalTime(std::time_t when);

}  // namespace tavro
