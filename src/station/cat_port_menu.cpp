/*
 * Turns the present settings of each CAT port into menu items. Each action carries a whole copy of
 * those settings with one field changed and hands it to CatPortService::Apply. The menu is a
 * snapshot: once settings have changed it has to be built again, or an old item would put the
 * other fields back as they were.
 */
#include "station/cat_port_menu.h"

#include <array>

#include "resources/operator_texts.h"

namespace tavro {

namespace {

constexpr std::array<int, 6> kSpeeds = {4800, 9600, 19200, 38400, 57600, 115200};

std::string Heading(const CatPortService& service, int index, bool withLink) {
  std::string text = Format(OperatorText::kCatPortHeading, {std::to_string(index + 1)});
  const CatPortSettings& settings = service.Settings(index);
  std::string where = service.Where(index);
  // Where is empty while the port is closed, so the heading falls back to what the settings would
  // open. With no COM chosen yet it stays without a place.
  if (where.empty()) where = withLink ? (settings.link.empty() ? CatLine::DefaultLink(index) : settings.link) : settings.com;
  if (!where.empty()) text = Format(OperatorText::kCatPortAt, {text, where});
  return text;
}

MenuItem Choice(std::string text, bool checked, std::function<void()> action) {
  MenuItem item;
  item.text = std::move(text);
  item.checkable = true;
  item.checked = checked;
  item.action = std::move(action);
  return item;
}

}  // namespace

std::vector<MenuItem> CatPortMenu(CatPortService& service, const std::vector<std::string>& comNames) {
  const bool withLink = comNames.empty();
  std::vector<MenuItem> items;
  for (int index = 0; index < kCatPortCount; ++index) {
    const CatPortSettings settings = service.Settings(index);
    // The changed settings are captured by value and outlive this loop, but the service is held by
    // reference and must outlive the menu.
    const auto apply = [&service, index](CatPortSettings changed) {
      return [&service, index, changed] { service.Apply(index, changed); };
    };

    MenuItem use;
    use.text = Heading(service, index, withLink);
    use.checkable = true;
    use.checked = settings.use;
    CatPortSettings toggled = settings;
    toggled.use = !settings.use;
    // A COM port must be named before a Windows port can be used.
    use.enabled = withLink || settings.use || !settings.com.empty();
    use.action = apply(toggled);
    items.push_back(std::move(use));

    MenuItem speeds;
    speeds.text = std::string(OperatorTextFor(OperatorText::kCatPortSpeed));
    for (const int speed : kSpeeds) {
      CatPortSettings changed = settings;
      changed.speed = speed;
      // A stored speed outside kSpeeds leaves every entry here unchecked.
      speeds.submenu.push_back(Choice(std::to_string(speed) + "bps", settings.speed == speed, apply(changed)));
    }
    items.push_back(std::move(speeds));

    if (!withLink) {
      MenuItem coms;
      coms.text = std::string(OperatorTextFor(OperatorText::kCatPortCom));
      for (const std::string& com : comNames) {
        CatPortSettings changed = settings;
        changed.com = com;
        coms.submenu.push_back(Choice(com, settings.com == com, apply(changed)));
      }
      items.push_back(std::move(coms));
    }
  }
  return items;
}

}  // namespace tavro
