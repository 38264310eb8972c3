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
#include <string_view>

#include "panel/jog_dial.h"
#include "panel/memory_scan_controls.h"
#include "panel/mode_buttons.h"
#include "panel/panel_scan.h"
#include "panel/panel_types.h"
#include "panel/tuning_key.h"
#include "platform/timers.h"
#include "riglink/link_seams.h"
#include "riglink/rig_link_state.h"

namespace tavro {

inline constexpr int kUpRepeatTimerId = 150;
inline constexpr int kDownRepeatTimerId = 151;

inline constexpr int kStepRows = 5;
// Step value of each row of the step table, in 10 Hz units: 10 Hz, 100 Hz, 1 kHz, 20 kHz, 1 MHz.
// A row's step value is its identity throughout the panel.
inline constexpr std::array<Freq10Hz, kStepRows> kRowStep10Hz = {1, 10, 100, 2000, 100000};

// The four columns of the step table, one per way of tuning that has a step of its own.
enum class StepColumn { Dial = 0, DownUp = 1, Wheel = 2, Scan = 3 };
inline constexpr int kStepColumns = 4;

inline constexpr int kMinInterval = 1, kMaxInterval = 10000;  // ms
inline constexpr int kMinAngle = 1, kMaxAngle = 3600;         // tenths of a degree
// A wheel notch as Qt and most platforms count it.
inline constexpr int kWheelNotch = 120;

// Where a start-up begins. The defaults are those of an empty settings file.
struct PanelSettings {
  std::string display = "    7.000000";  // the frequency display's text
  bool followOutside = false;            // 1005
  std::array<int, kStepRows> angle = {36, 36, 36, 36, 36};
  std::array<int, kStepRows> interval = {5, 50, 100, 500, 500};
  // Row 0..4 picked in each column; anything else picks the 1 MHz row.
  std::array<int, kStepColumns> stepRow = {1, 1, 1, 1};
  bool wheel = true;           // 1255
  bool logSsbAsLsbUsb = true;  // 1024
};

// What changed, for the view.
enum PanelChange : unsigned {
  kDisplayChanged = 1u << 0,    // the frequency display's text
  kDialChanged = 1u << 1,       // the dial must be repainted
  kStepTableChanged = 1u << 2,  // ticks of the step table, the ten edits
  kOptionsChanged = 1u << 3,    // 1005, 1255, 1024
  kRepeatChanged = 1u << 4,     // a Down/Up repeat started or ended (mouse capture)
};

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

  // Start-up from `settings`: the display, the options, the step edits and the four columns'
  // steps (each through SelectStep), the External step, in that order.
  void Initialize(const PanelSettings& settings = {});
  // Stops both repeats. Safe to call twice.
  void Destroy();

  // Called with what changed after every operation that changed something the view shows.
  void SetChangeListener(std::function<void(unsigned)> listener) { m_changed = std::move(listener); }

  // ---- Operations ----
  // Shows the panel frequency (cut by the step in use unless the source is External) and, when
  // the text changed, hands it on as the link's current frequency.
  void RefreshFrequency(bool repaintDial);
  // "%5d.%05d0" of `value`, cut down to the step of the source in use unless `unrounded`.
  std::string FormatFrequency(Freq10Hz value, bool unrounded) const;
  void StartRepeat(MouseButton button) override;
  void UpTick();
  void DownTick();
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
  void SelectStep(StepColumn column, int row);
  // Reads the ten edits (intervals, then angles; stopping at the first that is not an integer),
  // clamps them, writes them back and sets the dial's angle per step. Returns the control number
  // of the edit that was not an integer, or 0.
  int ApplyStepSettings();
  void UpdateAnglePerStep();
  // Timer handler for the panel's own timers.
  void OnTimer(int timerId);

  // A change asked for from outside the panel (a network client): the panel tunes there as if
  // the rig link had brought it, and hands it on as the link's request like its own tuning; a
  // mode lights (or is learnt onto) its mode button.
  void RequestFrequency(Freq10Hz freq);
  void RequestModeFromOutside(const std::string& mode) {
    AskLink(&RigLinkState::currentMode, mode);
    ShowMode(mode);
  }

  // ---- Keyboard ----
  // Escape never closes the page: always swallowed.
  bool OnEscape() { return true; }
  // Enter applies the step settings when one of the ten step edits has the focus, and does
  // nothing otherwise; it is always swallowed. Returns as ApplyStepSettings (0 when not applied).
  int OnEnter(int focusedControlId);
  // One of the ten step edits lost the focus. Returns as ApplyStepSettings.
  int OnStepEditFocusLost() { return ApplyStepSettings(); }
  // A key pressed on the dial: the arrows tune by the Dial step, Page Up and Page Down by the
  // Down/Up step.
  void OnTuningKey(TuningKey key);
  // One Down/Up step up (positive) or down without a repeat, as a click on the pad would make.
  void StepDownUp(int direction);

  // ---- Options, clicked by the operator ----
  void OnFollowOutsideClicked(bool checked);
  void OnWheelClicked();
  void OnLogSsbClicked(bool checked);

  // ---- IPanelLink ----
  void ShowRigState(const std::string& freq, const std::string& mode) override;
  void ShowMode(const std::string& mode) override;
  void SetFrequencyFromText(const std::string& freq) override;
  std::string DisplayText() const override { return m_displayText; }
  bool Dragging() const override { return m_dial.m_dragging; }
  int LastDragSteps() const override { return m_dial.m_lastDragSteps; }
  bool UpRepeat() const override { return m_upRepeat; }
  bool DownRepeat() const override { return m_downRepeat; }
  bool ScanRunning() const override { return m_scan->Running(); }
  int ScanDirection() const override { return m_scan->Direction(); }

  // ---- State ----
  CJogDialCtrl& Dial() { return m_dial; }
  const CJogDialCtrl& Dial() const { return m_dial; }
  Freq10Hz PanelFreq() const { return m_panelFreq; }
  void SetPanelFreq(Freq10Hz freq) { m_panelFreq = ClampFreq10Hz(freq); }
  StepSource Source() const { return m_stepSource; }
  void SetSource(StepSource source) { m_stepSource = source; }
  Freq10Hz Step10Hz(StepSource source) const { return m_step[Index(source)]; }
  int SelectedRow(StepColumn column) const { return m_selectedRow[static_cast<std::size_t>(column)]; }
  int Interval(int row) const { return m_interval.at(static_cast<std::size_t>(row)); }
  int Angle(int row) const { return m_angle.at(static_cast<std::size_t>(row)); }
  // Texts of the ten step edits as the operator typed them; the view writes them on every edit.
  std::string& AngleText(int row) { return m_angleText.at(static_cast<std::size_t>(row)); }
  std::string& IntervalText(int row) { return m_intervalText.at(static_cast<std::size_t>(row)); }
  bool RepeatActive() const { return m_repeatActive; }
  bool FollowOutsideChecked() const { return m_followOutsideChecked; }
  bool WheelOn() const { return m_wheelOn; }
  bool LogSsbAsLsbUsb() const { return m_logSsbAsLsbUsb; }
  const std::string& LastShownText() const { return m_lastShownText; }
  const std::string& LastModeText() const { return m_modeButtons.LastModeText(); }
  CModeButtons& ModeButtons() { return m_modeButtons; }
  const CModeButtons& ModeButtons() const { return m_modeButtons; }
  MemoryScanControls& MemoryScan() { return *m_memoryScan; }
  const MemoryScanControls& MemoryScan() const { return *m_memoryScan; }
  // The memories above the panel keep these controls in a larger state of their own: from here on
  // the panel's settings load and save that one, so there is a single copy. nullptr takes them
  // back. Either way the values in force move along.
  void AttachMemoryControls(MemoryScanControls* controls) {
    MemoryScanControls* next = controls ? controls : &m_ownMemoryScan;
    if (next != m_memoryScan) *next = *m_memoryScan;
    m_memoryScan = next;
  }

  // Interval (ms) and angle (0.1 degree) of a step value's row; 10 and 10 for a value that is no
  // row's.
  int IntervalOf(Freq10Hz step) const;
  int AngleOf(Freq10Hz step) const;

 private:
  static std::size_t Index(StepSource s) { return static_cast<std::size_t>(s); }
  // IJogDialOwner
  Freq10Hz DialStep10Hz() const override { return m_step[Index(StepSource::Dial)]; }
  void SetStepSourceDial() override { m_stepSource = StepSource::Dial; }
  void TuneFromDial(Freq10Hz freq) override;
  void StopScanForTuning() override;
  // IModeRequest: the mode buttons' requests go through AskLink too.
  const std::string& CurrentMode() const override;
  void RequestMode(const std::string& name) override { AskLink(&RigLinkState::currentMode, name); }

  void Tick(int direction);
  void StopRepeatTimers();
  // The one place where the panel writes a request into the rig link's shared state.
  void AskLink(std::string RigLinkState::*item, const std::string& text);
  void Notify(unsigned what);

  ITimerService& m_timers;
  RigLinkState* m_link = nullptr;
  NoPanelScan m_noScan;
  IPanelScan* m_scan = &m_noScan;
  CJogDialCtrl m_dial;

  Freq10Hz m_panelFreq = 700'000;
  StepSource m_stepSource = StepSource::Dial;
  std::array<Freq10Hz, kStepSourceCount> m_step = {10, 10, 10, 10, 1};
  std::array<int, kStepColumns> m_selectedRow = {1, 1, 1, 1};
  std::array<int, kStepRows> m_interval = {5, 50, 100, 500, 500};
  std::array<int, kStepRows> m_angle = {36, 36, 36, 36, 36};
  std::array<std::string, kStepRows> m_intervalText;
  std::array<std::string, kStepRows> m_angleText;
  bool m_upRepeat = false;
  bool m_downRepeat = false;
  bool m_repeatActive = false;
  bool m_followOutsideChecked = false;
  bool m_wheelOn = true;
  bool m_logSsbAsLsbUsb = true;
  int m_wheelRemainder = 0;  // eighths of a degree not yet making a notch
  std::string m_displayText = "    7.000000";
  std::string m_lastShownText;
  CModeButtons m_modeButtons{*this};
  MemoryScanControls m_ownMemoryScan;
  MemoryScanControls* m_memoryScan = &m_ownMemoryScan;
  std::function<void(unsigned)> m_changed;
  bool m_destroyed = false;
};

// Reads a step edit as the dialog's integer exchange does: blanks around an optional sign and
// decimal digits that fit an int. False for anything else, the empty text included.
bool ParseStepEdit(std::string_view text, int& value);

// The panel frequency of a frequency text in MHz ("    7.012340", "14.074000", "7.1"): whole
// megahertz and up to five decimals in 10 Hz units (further digits are dropped), clamped to the
// panel's range. A text that is no number gives 0.
Freq10Hz FreqFromText(std::string_view text);

}  // namespace tavro
