// Section "DialScan" of the settings file, read into the remote panel at its start: the display,
// the options, the step table, the memory and scan controls and the mode buttons.
//
// Input: the settings file.
//
// Oracles: the panel shows a frequency within 0..20 GHz; what the panel (and the section on its
// own) saves, loaded again and saved again, gives the same file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "oracle.h"
#include "panel/panel_settings.h"
#include "panel/remote_panel.h"
#include "platform/profile_file.h"
#include "scratch_file.h"
#include "support/fakes.h"

namespace {

// Saves into a fresh file through `save`, returning the file's text.
template <typename Save>
std::string SavedText(const std::string& name, Save save) {
  const std::string path = tavro::fuzz::WriteScratch(name, nullptr, 0);
  tavro::ProfileFile file(path);
  TAVRO_FUZZ_CHECK(save(file), "saving into " + name + " failed: " + file.LastError());
  return tavro::fuzz::ReadScratch(path);
}

std::string PanelRoundTrip(const tavro::IProfile& from, const std::string& name) {
  tavro::testing::FakeTimers timers;
  tavro::CMyProjectDlg panel(timers);
  tavro::LoadPanelSettings(panel, from);
  tavro::fuzz::CheckFrequencyText(panel.DisplayText(), "the panel's display after loading");
  return SavedText(name, [&](tavro::IProfile& to) { return tavro::SavePanelSettings(panel, to); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tavro::ProfileFile stored(tavro::fuzz::WriteScratch("stored.ini", data, size));

  // The section by itself.
  const tavro::DialScanSettings loaded = tavro::LoadDialScan(stored);
  const std::string once = SavedText("once.ini", [&](tavro::IProfile& to) { return tavro::SaveDialScan(to, loaded); });
  const tavro::ProfileFile onceFile(tavro::fuzz::ScratchFolder() + "/once.ini");
  const tavro::DialScanSettings reloaded = tavro::LoadDialScan(onceFile);
  const std::string twice =
      SavedText("twice.ini", [&](tavro::IProfile& to) { return tavro::SaveDialScan(to, reloaded); });
  TAVRO_FUZZ_CHECK(once == twice, "section DialScan saved\n" + once + "\nloaded and saved again\n" + twice);

  // Through the panel, as the program starts and closes.
  const std::string panelOnce = PanelRoundTrip(stored, "panel-once.ini");
  const tavro::ProfileFile panelFile(tavro::fuzz::ScratchFolder() + "/panel-once.ini");
  const std::string panelTwice = PanelRoundTrip(panelFile, "panel-twice.ini");
  TAVRO_FUZZ_CHECK(panelOnce == panelTwice,
                   "the panel saved\n" + panelOnce + "\nloaded that and saved\n" + panelTwice);
  return 0;
}
