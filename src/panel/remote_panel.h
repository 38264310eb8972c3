#pragma once
// Logic of the remote-control panel: the panel frequency and its display, the step table, the
// Down/Up repeat, the wheel and the click pad, the panel's options and its keyboard rules, with
// the jog dial's model inside. The view forwards user events here and repaints when told what
// changed; nothing here knows about widgets.
//
// The panel asks the rig link for a change only by writing `currentFreq` (and, for modes,
// `currentMode`) of the shared state, and the poll cycle reaches it through IPanelLink.

#include <array>
#include <functional>
#include <string>

#include "panel/frequency_display.h"
#include "panel/jog_dial.h"
#include "panel/memory_scan_controls.h"
#include "panel/mode_buttons.h"
#include "panel/panel_scan.h"
#include "panel/panel_types.h"
#include "panel/repeat_controller.h"
#include "panel/step_table.h"
#include "panel/wheel_notches.h"
#include "panel/tuning_key.h"
#include "platform/timers.h"
#include "riglink/link_seams.h"
#include "riglink/rig_link_state.h"

namespace tavro {

// Where a start-up begins: the one place that holds the panel's defaults, which are those of an
// empty settings file. The panel is built from them before any settings are read.
struct PanelSettings {
  std::string display = FrequencyDisplayText(kStartFreq10Hz);  // the frequency display's text
  bool followOutside = false;                                  // 1005
  std::array<int, kStepRows> angle = {36, 36, 36, 36, 36};
  std::array<int, kStepRows> interval = {5, 50, 100, 500, 500};
  // Row 0..4 picked in each column; anything else picks the 1 MHz row.
  std::array<int, kStepColumns> stepRow = {1, 1, 1, 1};
  bool wheel = true;           // 1255
  bool logSsbAsLsbUsb = true;  // 1024
  bool operator==(const PanelSettings&) const = default;
};

// What changed, for the view.
enum PanelChange : unsigned {
  kDisplayChanged = 1u << 0,    // the frequency display's text
  kDialChanged = 1u << 1,       // the dial must be repainted
  kStepTableChanged = 1u << 2,  // ticks of the step table, the ten edits
  kOptionsChanged = 1u << 3,    // 1005, 1255, 1024
  kRepeatChanged = 1u << 4,     // a Down/Up repeat started or ended (mouse capture)
};

// The remote panel's logic object, composed of the parts above: the frequency display, the step
// table, the Down/Up repeat, the wheel's notches, the dial and the mode buttons. It owns the panel
// frequency and the step source, which tie the parts together, and is what the view calls.
class CMyProjectDlg final : public IPanelLink, private IJogDialOwner, private IModeRequest {
 public:
  explicit CMyProjectDlg(ITimerService& timers);
  // Stops the repeat timers if Destroy was not called.
  ~CMyProjectDlg() override;
  CMyProjectDlg(const CMyProjectDlg&) = delete;
  CMyProjectDlg& operator=(const CMyProjectDlg&) = delete;

  // The rig link's shared state, which the panel writes its requests into. Until it is attached
  // the panel's requests go nowhere.
  void AttachLink(RigLinkState* state) { m_link = state; }
  // The memory scan above the panel; nullptr means none (never running).
  void AttachScan(IPanelScan* scan) { m_scan = scan ? scan : &m_noScan; }

  // Start-up from `settings`: the display and the panel frequency, the options, the step edits
  // and the four columns' steps, applied once.
  void Initialize(const PanelSettings& settings = {});
  // The panel's settings as they stand, the mirror of Initialize.
  PanelSettings CurrentSettings() const;
  // Stops both repeats. Safe to call twice.
  void Destroy();

  // Called with what changed after every operation that changed something the view shows.
  void SetChangeListener(std::function<void(unsigned)> listener) { m_changed = std::move(listener); }
  // Told once when the rig link brings a frequency the panel cannot hold (beyond 0..20000 MHz): the
  // panel shows its nearest end, and that shown value is never handed on as a request.
  void SetRangeNoticeListener(std::function<void(const std::string&)> listener) {
    m_rangeListener = std::move(listener);
  }
  // Told once when the panel holds the link's frequency again after a range notice.
  void SetRangeClearedListener(std::function<void()> listener) { m_rangeCleared = std::move(listener); }
  // "24004.100000 MHz is beyond the panel (0 to 20000 MHz); it shows 20000.000000", or empty while
  // the panel holds the link's frequency.
  const std::string& RangeNotice() const { return m_rangeNotice; }
  // The parts of that notice, for a text in other words: the link's MHz as it came ("24004.100000")
  // and what the display shows instead; empty while no notice stands.
  const std::string& RangeRefused() const { return m_rangeRefused; }
  const std::string& RangeShown() const { return m_rangeShown; }

  // ---- Operations ----
  // Shows the panel frequency (cut by the step in use unless the source is External) and, when
  // the text changed, hands it on as the link's current frequency.
  void RefreshFrequency(bool repaintDial);
  // "%5d.%05d0" of `value`, cut down to the step of the source in use unless `unrounded`.
  std::string FormatFrequency(Freq10Hz value, bool unrounded) const;
  void StartRepeat(MouseButton button) override;
  // Any button release reaching the panel: both repeats end, whether one was running or not.
  void EndRepeat();
  // A pointer move reaching the panel; ends a repeat outside the main window unless 1005 is ticked.
  void OnPointerMoved(bool insideMainWindow);
  // A press in the click pad: the dial takes the panel frequency, then a Down (left) or Up (right)
  // repeat starts.
  void OnPadPress(MouseButton button);
  // A wheel turn over the click pad or the dial; `angleDelta` in eighths of a degree (120 a notch,
  // positive away from the operator). Steps only with 1255 ticked and the panel's window active;
  // small deltas of a smooth wheel add up until they make a notch.
  void OnWheel(int angleDelta, bool panelWindowActive);
  // A click on a step-table box, and the start-up's choice of each column's row.
  void SelectStep(StepColumn column, int row);
  // Reads the ten edits (intervals, then angles; stopping at the first that is not an integer),
  // clamps them, writes them back and sets the dial's angle per step. Returns the control number
  // of the edit that was not an integer, or 0.
  int ApplyStepSettings();

  // A change asked for from outside the panel (a network client): the panel tunes there as if
  // the rig link had brought it, and hands it on as the link's request like its own tuning; a
  // mode lights (or is learnt onto) its mode button.
  void RequestFrequency(Freq10Hz freq);
  void RequestModeFromOutside(const std::string& mode);

  // ---- Keyboard and edits ----
  // Escape never closes the page: always swallowed.
  bool OnEscape() { return true; }
  // Enter applies the step settings when one of the ten step edits has the focus, and does
  // nothing otherwise; it is always swallowed. Returns as ApplyStepSettings (0 when not applied).
  int OnEnter(int focusedControlId);
  // The operator typed into a row's angle or interval edit; the text counts at the next apply.
  void OnAngleEdited(int row, std::string text) { m_steps.SetAngleText(row, std::move(text)); }
  void OnIntervalEdited(int row, std::string text) { m_steps.SetIntervalText(row, std::move(text)); }
  // One of the ten step edits lost the focus. Returns as ApplyStepSettings.
  int OnStepEditFocusLost() { return ApplyStepSettings(); }
  // A key pressed on the dial: the arrows tune by the Dial step, Page Up and Page Down by the
  // Down/Up step and, held, repeat as a held pad press does (`autoRepeat`: the keyboard's own
  // repeat of a held key, which the panel's repeat stands in for).
  void OnTuningKey(TuningKey key, bool autoRepeat = false);
  // A key let go on the dial (or the dial lost the focus while it was held): a page key's repeat ends.
  void OnTuningKeyReleased(TuningKey key);

  // ---- Options, clicked by the operator ----
  void OnFollowOutsideClicked(bool checked);
  // "Wheel" is toggled by the panel itself, whatever the box shows.
  void OnWheelClicked();
  void OnLogSsbClicked(bool checked);

  // ---- IPanelLink ----
  void ShowRigState(const std::string& freq, const std::string& mode) override;
  void ShowMode(const std::string& mode) override;
  void SetFrequencyFromText(const std::string& freq) override;
  std::string DisplayText() const override { return m_display.Text(); }
  bool Dragging() const override { return m_dial.Dragging(); }
  int LastDragSteps() const override { return m_dial.LastDragSteps(); }
  bool UpRepeat() const override { return m_repeat.Up(); }
  bool DownRepeat() const override { return m_repeat.Down(); }
  bool ScanRunning() const override { return m_scan->Running(); }
  int ScanDirection() const override { return m_scan->Direction(); }

  // ---- State ----
  CJogDialCtrl& Dial() { return m_dial; }
  const CJogDialCtrl& Dial() const { return m_dial; }
  Freq10Hz PanelFreq() const { return m_panelFreq; }
  void SetPanelFreq(Freq10Hz freq) { m_panelFreq = ClampFreq10Hz(freq); }
  StepSource Source() const { return m_stepSource; }
  void SetSource(StepSource source) { m_stepSource = source; }
  // The step a source tunes by: its column's row, 1 (10 Hz) for External.
  Freq10Hz Step10Hz(StepSource source) const;
  const StepTable& Steps() const { return m_steps; }
  bool RepeatActive() const { return m_repeat.Active(); }
  bool FollowOutsideChecked() const { return m_dial.FollowOutside(); }
  bool WheelOn() const { return m_options.wheel; }
  bool LogSsbAsLsbUsb() const { return m_options.logSsbAsLsbUsb; }
  const std::string& LastShownText() const { return m_display.LastShown(); }
  const std::string& LastModeText() const { return m_modeButtons.LastModeText(); }
  CModeButtons& ModeButtons() { return m_modeButtons; }
  const CModeButtons& ModeButtons() const { return m_modeButtons; }
  MemoryScanControls& MemoryScan() { return *m_memoryScan; }
  const MemoryScanControls& MemoryScan() const { return *m_memoryScan; }
  // The memories above the panel keep these controls in a larger state of their own: from here on
  // the panel's settings load and save that one, so there is a single copy. nullptr takes them
  // back. Either way the values in force move along.
  void AttachMemoryControls(MemoryScanControls* controls);

 private:
  // Options 1255 and 1024; 1005 is the dial's own flag.
  struct Options {
    bool wheel;
    bool logSsbAsLsbUsb;
  };

  CMyProjectDlg(ITimerService& timers, const PanelSettings& start);
  // Takes `settings` without telling the view.
  void Load(const PanelSettings& settings);
  // The dial's angle per step: that of the step of the source in use.
  void UpdateAnglePerStep();
  // The dial takes the panel frequency as its working copy.
  void SyncDial() { m_dial.SetFreq(m_panelFreq); }
  // One Down (-1) or Up (+1) step of a repeat, by the step of the source in use.
  void Tick(int direction);

  // IJogDialOwner
  Freq10Hz DialStep10Hz() const override { return Step10Hz(StepSource::Dial); }
  void SetStepSourceDial() override { m_stepSource = StepSource::Dial; }
  void TuneFromDial(Freq10Hz freq) override;
  void StopScanForTuning() override;
  // IModeRequest: the mode buttons' requests go through AskLink too.
  const std::string& CurrentMode() const override;
  void RequestMode(const std::string& name) override { AskLink(&RigLinkState::currentMode, name); }

  // The one place where the panel writes a request into the rig link's shared state.
  void AskLink(std::string RigLinkState::*item, const std::string& text);
  void Notify(unsigned what);
  // Shows the panel frequency; hands it on only when `ask`.
  void ShowFrequency(bool repaintDial, bool ask);

  RigLinkState* m_link = nullptr;
  NoPanelScan m_noScan;
  IPanelScan* m_scan = &m_noScan;
  CJogDialCtrl m_dial;
  Freq10Hz m_panelFreq;
  StepSource m_stepSource = StepSource::Dial;
  StepTable m_steps;
  RepeatController m_repeat;
  WheelNotches m_wheel;
  Options m_options;
  FrequencyDisplay m_display;
  CModeButtons m_modeButtons{*this};
  MemoryScanControls m_ownMemoryScan;
  MemoryScanControls* m_memoryScan = &m_ownMemoryScan;
  std::function<void(unsigned)> m_changed;
  std::function<void(const std::string&)> m_rangeListener;
  std::string m_rangeNotice;
  std::string m_rangeRefused;
  std::string m_rangeShown;
  std::function<void()> m_rangeCleared;
  bool m_destroyed = false;
};

}  // namespace tavro
