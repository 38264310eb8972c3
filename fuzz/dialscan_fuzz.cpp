// Section "DialScan" of the settings file, read into the remote panel at its start: the display,
// the options, the step table, the memory and scan controls and the mode buttons.
//
// Input: the settings file, held in memory with every file saved from it.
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
#include "support/fakes.h"
#include "support/memory_files.h"

namespace {

tavro::testing::MemoryFiles files;

// Saves into a fresh file through `save`, returning the file's text.
template <typename Save>
std::string SavedText(const std::string& name, Save save) {
  files.Put(name, "");
  tavro::ProfileFile file(name, files);
  TAVRO_FUZZ_CHECK(save(file), "saving into " + name + " failed: " + file.LastError());
  return *files.Get(name);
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
  files.files.clear();
  files.Put("/fuzz/stored.ini", std::string(reinterpret_cast<const char*>(data), size));
  const tavro::ProfileFile stored("/fuzz/stored.ini", files);

  // The section by itself.
  const tavro::DialScanSettings loaded = tavro::LoadDialScan(stored);
  const std::string once = SavedText("/fuzz/once.ini", [&](tavro::IProfile& to) { return tavro::SaveDialScan(to, loaded); });
  const tavro::ProfileFile onceFile("/fuzz/once.ini", files);
  const tavro::DialScanSettings reloaded = tavro::LoadDialScan(onceFile);
  const std::string twice =
      SavedText("/fuzz/twice.ini", [&](tavro::IProfile& to) { return tavro::SaveDialScan(to, reloaded); });
  TAVRO_FUZZ_CHECK(once == twice, "section DialScan saved\n" + once + "\nloaded and saved again\n" + twice);

  // Through the panel, as the program starts and closes.
  const std::string panelOnce = PanelRoundTrip(stored, "/fuzz/panel-once.ini");
  const tavro::ProfileFile panelFile("/fuzz/panel-once.ini", files);
  const std::string panelTwice = PanelRoundTrip(panelFile, "/fuzz/panel-twice.ini");
  TAVRO_FUZZ_CHECK(panelOnce == panelTwice,
                   "the panel saved\n" + panelOnce + "\nloaded that and saved\n" + panelTwice);
  return 0;
}
