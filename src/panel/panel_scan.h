#pragma once
// What the panel needs of the memory scan that sits above it: whether it runs, which way it is
// moving, and a stop when the operator tunes by hand (dial ring, Down/Up press, wheel).

namespace tavro {

class IPanelScan {
 public:
  virtual ~IPanelScan() = default;
  // The scan is under way (its tick timer armed).
  virtual bool Running() const = 0;
  // Direction of the segment being scanned: +1 up, -1 down, 0 none.
  virtual int Direction() const = 0;
  // The operator took over the tuning; called only while Running().
  virtual void StopForTuning() = 0;
};

// No scan: never running.
class NoPanelScan final : public IPanelScan {
 public:
  bool Running() const override { return false; }
  int Direction() const override { return 0; }
  void StopForTuning() override {}
};

}  // namespace tavro
