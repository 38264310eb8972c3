/*
 * Turns a count of 10 Hz units into padded MHz text: 1407400 gives "   14.074000".
 */
#include "loggers/rigctl_link.h"

#include <cstdio>

namespace tavro {

std::string PanelDisplayText(std::int64_t freq10Hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%5d.%05d0", static_cast<int>(freq10Hz / 100000),
                static_cast<int>(freq10Hz % 100000));
  return text;
}

}  // namespace tavro
