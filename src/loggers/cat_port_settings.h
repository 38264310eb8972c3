#pragma once
// Where the bridge plays a TS-2000 for programs that only talk to a serial port: sections
// `CatPort1` and `CatPort2` of the settings file, keys `Use` (0/1), `Link` (on Linux, the path of
// the link to the terminal the bridge makes; empty for the default place), `Com` (on Windows, the
// COM name the bridge opens: one end of a virtual null-modem pair) and `Speed`.

#include <string>

#include "platform/profile.h"

namespace tavro {

inline constexpr int kCatPortCount = 2;

struct CatPortSettings {
  static constexpr int kDefaultSpeed = 9600;  // the TS-2000's own default
  bool use = false;
  std::string link;
  std::string com;
  int speed = kDefaultSpeed;
};

// "CatPort1", "CatPort2" for index 0, 1.
std::string CatPortSection(int index);
CatPortSettings LoadCatPortSettings(const IProfile& profile, int index);
void SaveCatPortSettings(IProfile& profile, int index, const CatPortSettings& settings);

// The speeds offered for the port, as the rigs' own selector offers them.
bool IsCatPortSpeed(int speed);

}  // namespace tavro
