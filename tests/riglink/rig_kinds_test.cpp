// The kind table as the rest of the rig link reads it: every kind has its name in the kind
// selector, and what the poll cycle asks a read rig of each kind, on open and afterwards, and
// whether it keeps polling or sleeps until the rig speaks, follows the kind's row.

#include "protocols/rig_kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "resources/template102.h"
#include "riglink/rig_notices.h"
#include "support/poll_cycle_fixture.h"

namespace tavro {
namespace {

namespace t102 = template102;

TEST(RigKindTable, EveryKindHasItsSelectorItemAndTheNoticesNameItSo) {
  const auto items = t102::Items(t102::ItemList::RigKinds);
  ASSERT_EQ(items.size(), RigKinds().size());
  for (int kind = 0; kind < KindCount(); ++kind) {
    RigRow row;
    row.kind = kind;
    EXPECT_EQ(NoticeText(0, row, SendSkip::kUnknownMode, 7.0, "USB2"),
              "Rig1: " + items[static_cast<std::size_t>(kind)] + " has no code for mode USB2");
  }
  RigRow none;
  none.kind = kKindNone;
  EXPECT_EQ(NoticeText(2, none, SendSkip::kOutOfRange, 2000.0, ""),
            "Rig3: 2000.000000 MHz is out of range for this rig");
}

struct KindCase {
  const char* name;
  int kind;
  const char* firstTick;  // what the read rig's port gets in the tick after it opened
  const char* nextTick;   // and in a tick after that
  bool keepsPolling;      // the poll timer goes on after a tick without news
  bool watched;           // else the event loop watches the rig's port for its reports
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class ReadRigOfEachKind : public testing::WiredPollCycleFixture<IdlePanelLink, /*Watched=*/true>,
                          public ::testing::WithParamInterface<KindCase> {};

TEST_P(ReadRigOfEachKind, IsAskedOnOpenAndPolledAsItsKindSays) {
  const KindCase& c = GetParam();
  UseRig(0, c.kind, /*read=*/true);
  cycle.UpdatePollTimer(0);
  ASSERT_TRUE(FirePollTimer());
  EXPECT_EQ(ports.rig.TraceText(0), c.firstTick);
  EXPECT_EQ(timers.IsRunning(kPollTimerId), c.keepsPolling);
  EXPECT_EQ(watch.Watching(), c.watched);

  ports.rig.ClearWritten();
  RunTick();
  EXPECT_EQ(ports.rig.TraceText(0), c.nextTick);
}

// The ICOM read requests for frequency (03) and mode (04), from the default addresses.
constexpr const char* kIcomAsk = "FE FE 6E 50 03 FD sleep50 FE FE 6E 50 04 FD";
constexpr const char* kYaesu3Ask = "sleep10 46 41 3B sleep10";  // "FA;" between its pauses

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadRigOfEachKind,
    ::testing::Values(KindCase{"Icom", kKindIcom, kIcomAsk, "", false, true},
                      KindCase{"Yaesu1", kKindYaesu1, "00 00 00 00 03", "00 00 00 00 03", true, false},
                      KindCase{"Yaesu2", kKindYaesu2, "purge 00 00 00 02 10 sleep50", "purge 00 00 00 02 10 sleep50",
                               true, false},
                      KindCase{"Yaesu3", kKindYaesu3, kYaesu3Ask, kYaesu3Ask, true, false},
                      // "AI2;AI;IF;ID;", then ticking quietly until it is heard (its reports:
                      // poll_timer_sleep_test).
                      KindCase{"Kenwood", kKindKenwood, "41 49 32 3B 41 49 3B 49 46 3B 49 44 3B", "", true, false},
                      // "f\n" and "m\n"; the next tick's interval has not come and the answers are owed.
                      KindCase{"Hamlib", kKindHamlib, "66 0A 6D 0A", "", true, false},
                      KindCase{"NoKindChosen", kKindNone, "", "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro
