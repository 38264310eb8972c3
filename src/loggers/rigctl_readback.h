#pragma once
// What a network client reads back after it has set a value. A set reaches the panel at once,
// but the link's own values change only when the next poll tick relays it; a client that reads in
// between would see the old value and take the bridge for a rig that ignores or truncates what it
// is sent. So after an accepted set the value asked for is read back, until the link's own value
// moves on (the set relayed, or newer news from a rig, HAMLOG or the panel).

#include <cstdint>
#include <optional>
#include <string>

#include "loggers/rigctl_link.h"

namespace tavro {

class RigctlReadback final : public IRigctlLink {
 public:
  // `link` must outlive this object.
  explicit RigctlReadback(IRigctlLink& link) : m_link(link) {}

  std::string CurrentFrequencyText() const override;
  std::string CurrentMode() const override;
  void RequestFrequency10Hz(std::int64_t freq10Hz) override;
  void RequestMode(const std::string& name) override;

 private:
  // A value asked for, and the link's value when it was asked: while the link still shows that,
  // nothing newer has arrived.
  struct Pending {
    std::string asked;
    std::string seen;
  };
  static std::string Read(std::optional<Pending>& pending, const std::string& current);

  IRigctlLink& m_link;
  mutable std::optional<Pending> m_freq;
  mutable std::optional<Pending> m_mode;
};

}  // namespace tavro
