#pragma once
// How the poll cycle reaches the parts that are built elsewhere: the remote panel, the HAMLOG and
// KMWpc link, and the main window's title. Each has a stand-in that behaves as if that part were
// idle or absent, so the rig-to-rig bridge runs without them.

#include <string>

namespace tavro {

// The remote-control panel as the poll cycle sees it.
class IPanelLink {
 public:
  virtual ~IPanelLink() = default;
  // News from the rig link: the panel takes it as its External step source.
  virtual void ShowRigState(const std::string& freq, const std::string& mode) = 0;
  virtual void ShowMode(const std::string& mode) = 0;
  virtual void SetFrequencyFromText(const std::string& freq) = 0;
  // The text of the frequency display, in MHz.
  virtual std::string DisplayText() const = 0;
  // Tuning activity, from which the tuning direction of a polled YAESU read rig is worked out.
  virtual bool Dragging() const = 0;
  virtual int LastDragSteps() const = 0;
  virtual bool UpRepeat() const = 0;
  virtual bool DownRepeat() const = 0;
  virtual bool ScanRunning() const = 0;
  virtual int ScanDirection() const = 0;
};

// An idle panel that shows 7 MHz and remembers what it was told, until the real panel exists.
class IdlePanelLink : public IPanelLink {
 public:
  std::string display = "    7.000000";
  std::string lastShownFreq, lastShownMode;
  void ShowRigState(const std::string& freq, const std::string& mode) override {
    lastShownFreq = freq;
    lastShownMode = mode;
  }
  void ShowMode(const std::string& mode) override { lastShownMode = mode; }
  void SetFrequencyFromText(const std::string& freq) override { lastShownFreq = freq; }
  std::string DisplayText() const override { return display; }
  bool Dragging() const override { return false; }
  int LastDragSteps() const override { return 0; }
  bool UpRepeat() const override { return false; }
  bool DownRepeat() const override { return false; }
  bool ScanRunning() const override { return false; }
  int ScanDirection() const override { return 0; }
};

// The HAMLOG and KMWpc link.
class IHamlogLink {
 public:
  virtual ~IHamlogLink() = default;
  // When HAMLOG answers, replaces freq and mode by its values (either may come back empty);
  // when HAMLOG is not found, leaves them as they were.
  virtual void ReadHamlog(std::string& freq, std::string& mode) = 0;
  virtual void WriteHamlog(std::string& freq, const std::string& mode) = 0;
  virtual void UpdateKMWpc(const std::string& freq, const std::string& mode) = 0;
};

// No HAMLOG running: reads leave the values alone, writes go nowhere.
class AbsentHamlogLink : public IHamlogLink {
 public:
  void ReadHamlog(std::string&, std::string&) override {}
  void WriteHamlog(std::string&, const std::string&) override {}
  void UpdateKMWpc(const std::string&, const std::string&) override {}
};

// Where the poll cycle shows the link's mode and frequency after a change: the main window's
// title, formatted by the front end (FormatTitle in window_title.h).
class ITitleSink {
 public:
  virtual ~ITitleSink() = default;
  virtual void ShowModeAndFrequency(const std::string& mode, const std::string& freq) = 0;
};

}  // namespace tavro
