#include "loggers/cat_port_settings.h"

#include <algorithm>
#include <array>

#include "protocols/number_text.h"

namespace tavro {

namespace {

constexpr std::array<int, 6> kSpeeds = {4800, 9600, 19200, 38400, 57600, 115200};

}  // namespace

std::string CatPortSection(int index) { return "CatPort" + std::to_string(index + 1); }

bool IsCatPortSpeed(int speed) { return std::find(kSpeeds.begin(), kSpeeds.end(), speed) != kSpeeds.end(); }

CatPortSettings LoadCatPortSettings(const IProfile& profile, int index) {
  const std::string section = CatPortSection(index);
  CatPortSettings settings;
  settings.use = profile.GetInt(section, "Use", 0) != 0;
  settings.link = TrimText(profile.GetString(section, "Link", ""));
  settings.com = TrimText(profile.GetString(section, "Com", ""));
  // A speed the port cannot run at is kept as the file has it, so saving does not lose it; the
  // port opens at the default then.
  settings.speed = profile.GetInt(section, "Speed", CatPortSettings::kDefaultSpeed);
  return settings;
}

void SaveCatPortSettings(IProfile& profile, int index, const CatPortSettings& settings) {
  const std::string section = CatPortSection(index);
  profile.WriteInt(section, "Use", settings.use ? 1 : 0);
  profile.WriteString(section, "Link", settings.link);
  profile.WriteString(section, "Com", settings.com);
  profile.WriteInt(section, "Speed", settings.speed);
}

}  // namespace tavro
