// Every section of the settings file the bridge reads, from whatever a tavro.ini holds: the rig
// rows ("Rig1".."Rig3"), Offset, Hamlog, KMWpc, DualCIV and Ext_IF through the rig-control page
// as it starts and closes, Window, Rigctl and Ports.
//
// Input: the settings file, held in memory with every file saved from it.
//
// Oracles: what is loaded lies in range (selectors within their lists or none, a window that can
// be seen, a server address); what the page and each section save, loaded again, gives the same
// settings and saved again the same file; a Ports entry written reads back as written or is
// refused.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "loggers/rigctl_settings.h"
#include "oracle.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "riglink/link_seams.h"
#include "protocols/rig_kinds.h"
#include "riglink/port_map.h"
#include "riglink/rig_page.h"
#include "station/window_placement.h"
#include "support/fake_rig_ports.h"
#include "support/fakes.h"
#include "support/memory_files.h"

namespace {

using tavro::fuzz::Broken;

// A port that does not open says so in a box; boxes are part of a start, not a finding.
class CountingBoxes final : public tavro::IMessageBox {
 public:
  void Show(const std::string&, const std::string&, tavro::MessageIcon) override { ++shown; }
  int shown = 0;
};

class NullTitle final : public tavro::ITitleSink {
 public:
  void ShowModeAndFrequency(const std::string&, const std::string&) override {}
};

// What the page holds of its sections, as text, so two loads compare in one go.
struct PageSettings {
  std::array<tavro::RigRow, tavro::kRigCount> rows;
  tavro::HamlogGroup hamlog;
  tavro::ExtIfGroup extIf;
  int filterNumber = 0;

  std::string Text() const {
    std::string t;
    for (const auto& r : rows) {
      t += std::to_string(r.use) + std::to_string(r.read) + " " + std::to_string(r.kind) + " " + std::to_string(r.com) +
           " " + std::to_string(r.speed) + " [" + r.rigId + "][" + r.pcId + "] " + std::to_string(r.trxSend) +
           std::to_string(r.dtrRts) + std::to_string(r.offsetOn) + " [" + r.offsetMHz + "][" + r.digits + "]\n";
    }
    t += std::to_string(hamlog.use) + std::to_string(hamlog.read) + std::to_string(hamlog.modeOff) +
         std::to_string(hamlog.kmwpc) + " [" + hamlog.folder + "]\n";
    t += std::to_string(extIf.use) + std::to_string(extIf.crossCable) + " " + std::to_string(extIf.com) + " [" +
         extIf.extId + "] " + std::to_string(extIf.dualCivUse) + " " + std::to_string(filterNumber) + "\n";
    return t;
  }
};

struct Page {
  tavro::testing::FakeClock clock;
  tavro::testing::FakeTimers timers;
  CountingBoxes messages;
  tavro::IdlePanelLink panel;
  tavro::AbsentHamlogLink hamlog;
  NullTitle title;
  tavro::CForm1Dlg page{tavro::RigPageServices{
      messages, clock, timers, panel, hamlog, title,
      [](std::array<tavro::RigRow, tavro::kRigCount>&, const tavro::IProfile&) {
        return std::make_unique<tavro::testing::FakeRigPorts>();
      },
      {}}};

  PageSettings Loaded(tavro::IProfile& profile) {
    page.Initialize(profile);
    PageSettings s{page.Rows(), page.Hamlog(), page.ExtIf(), page.FilterNumber()};
    return s;
  }
};

void CheckInRange(const PageSettings& s) {
  const std::string what = "the page loaded\n" + s.Text();
  for (const auto& r : s.rows) {
    TAVRO_FUZZ_CHECK(r.kind >= -1 && r.kind < tavro::KindCount(), what);
    TAVRO_FUZZ_CHECK(r.com >= -1 && r.com < tavro::kComChoices, what);
    TAVRO_FUZZ_CHECK(r.speed >= -1 && r.speed < tavro::kSpeedChoices, what);
  }
  int readers = 0;
  for (const auto& r : s.rows) readers += r.read ? 1 : 0;
  TAVRO_FUZZ_CHECK(readers <= 1, "more than one read rig: " + what);
  TAVRO_FUZZ_CHECK(!s.extIf.crossCable, "the cross-cable switch survived a load: " + what);
  TAVRO_FUZZ_CHECK(s.extIf.com >= -1 && s.extIf.com < tavro::kComChoices, what);
}

tavro::testing::MemoryFiles files;

std::string Text(const std::string& path) {
  const std::string* text = files.Get(path);
  return text ? *text : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  files.files.clear();
  const std::string original(reinterpret_cast<const char*>(data), size);
  files.Put("/fuzz/stored.ini", original);
  tavro::ProfileFile stored("/fuzz/stored.ini", files);
  if (stored.State() != tavro::ProfileFile::LoadState::Loaded) return 0;

  // The rig-control page as the program runs it: load, close into the same file; start again
  // from what that left, close again.
  PageSettings first;
  {
    Page page;
    first = page.Loaded(stored);
    CheckInRange(first);
    tavro::ProfileFile file("/fuzz/stored.ini", files);
    page.page.Destroy(file);
  }
  const std::string once = Text("/fuzz/stored.ini");
  {
    Page page;
    tavro::ProfileFile file("/fuzz/stored.ini", files);
    const PageSettings second = page.Loaded(file);
    TAVRO_FUZZ_CHECK(second.Text() == first.Text(), "the page loaded\n" + first.Text() + "saved that, and loaded\n" +
                                                          second.Text());
    page.page.Destroy(file);
    TAVRO_FUZZ_CHECK(Text("/fuzz/stored.ini") == once,
                     "the page saved\n" + once + "\nloaded that and saved\n" + Text("/fuzz/stored.ini"));
  }

  // The main window's placement.
  const tavro::WindowPlacement asCreated{10, 20, 640, 480};
  const tavro::WindowPlacement placement = tavro::WindowPlacementSettings::Load(stored, asCreated);
  TAVRO_FUZZ_CHECK(placement.width > 0 && placement.height > 0,
                   "a window of " + std::to_string(placement.width) + " x " + std::to_string(placement.height));
  files.Put("/fuzz/window.ini", "");
  {
    tavro::ProfileFile window("/fuzz/window.ini", files);
    TAVRO_FUZZ_CHECK(tavro::WindowPlacementSettings::Save(window, placement), "the placement was not saved");
  }
  const tavro::ProfileFile windowAgain("/fuzz/window.ini", files);
  TAVRO_FUZZ_CHECK(tavro::WindowPlacementSettings::Load(windowAgain, {1, 2, 3, 4}) == placement,
                   "the placement does not read back");

  // The rig-control server's section.
  const tavro::RigctlSettings rigctl = tavro::LoadRigctlSettings(stored);
  TAVRO_FUZZ_CHECK(!rigctl.address.empty(), "the server has no address");
  files.Put("/fuzz/rigctl.ini", "");
  {
    tavro::ProfileFile out("/fuzz/rigctl.ini", files);
    tavro::SaveRigctlSettings(out, rigctl);
  }
  const tavro::RigctlSettings rigctlAgain = tavro::LoadRigctlSettings(tavro::ProfileFile("/fuzz/rigctl.ini", files));
  TAVRO_FUZZ_CHECK(rigctlAgain.use == rigctl.use && rigctlAgain.port == rigctl.port &&
                       rigctlAgain.address == rigctl.address,
                   "the server's section \"" + rigctl.address + "\" " + std::to_string(rigctl.port) +
                       " reads back as \"" + rigctlAgain.address + "\" " + std::to_string(rigctlAgain.port));

  // The port map: every entry is kept by a save of itself; a new one reads back or is refused.
  std::string device = original.substr(0, original.find_first_of("\r\n"));
  const int com = size > 0 ? data[0] % tavro::kMappableComNames : 0;
  for (int c = 0; c < tavro::kMappableComNames; ++c) {
    const std::string entry = tavro::PortsEntry(stored, c);
    if (entry.empty()) continue;
    // A value holding a lone carriage return reads, but cannot be written: it is refused.
    tavro::WritePortsEntry(stored, c, entry);
    TAVRO_FUZZ_CHECK(tavro::PortsEntry(stored, c) == entry, "the Ports entry \"" + entry + "\" changed on a write of itself");
  }
  if (tavro::WritePortsEntry(stored, com, device)) {
    const tavro::ProfileFile reread("/fuzz/stored.ini", files);
    const std::string back = tavro::PortsEntry(reread, com);
    const std::string want = device.substr(0, device.find_last_not_of(" \t\v\f") + 1);
    if (want.find_first_of("\"'") == std::string::npos) {
      TAVRO_FUZZ_CHECK(back == want.substr(want.find_first_not_of(" \t\v\f") == std::string::npos
                                               ? want.size()
                                               : want.find_first_not_of(" \t\v\f")),
                       "COM" + std::to_string(com + 1) + " set to \"" + device + "\" reads back as \"" + back + "\"");
    }
  }
  return 0;
}
