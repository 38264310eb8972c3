/*
 * Tests the rig page's view against the real page logic, with fake ports, timers and profile
 * underneath. A test fills the profile, calls Start to build the page and then the view, acts on
 * the widgets through Click, Choose and Type, and reads the result from the page, the ports or
 * other widgets. Settings must therefore be in place before Start, and the view must go before the
 * page. Further tests compare captions, places, fonts and accessible names with the dialog
 * template. The fit test runs per language, and once more in child processes started under two
 * locales.
 */
#include "qt/rig_page_view.h"
#include "support/scoped_language.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_rig_ports.h"
#include "support/fakes.h"
#include "support/memory_profile.h"
#include "qt_test_app.h"
#include "resources/template102.h"
#include "riglink/rig_page.h"
#include "platform/scratch_folder.h"
#include "qt/dialog_units.h"
#include "qt/template_font.h"

// POSIX leaves it to the program to declare this; the locale test copies it to build the child's
// environment.
extern char** environ;

namespace tavro {
namespace {

namespace t102 = template102;
using tavro::testing::FakeRigPorts;

// Dialects whose tasks end at once without touching a port, so no rig traffic changes the page
// while a test reads it.
class SilentDialects final : public IRigDialects {
 public:
  // Both results are emptied, not left as they were, so the caller sees no frequency and no mode.
  Task ReceivePort(int, std::string& freq, std::string& mode) override {
    freq.clear();
    mode.clear();
    co_return;
  }
  Task SendPort(int, std::string, std::string, bool, bool) override { co_return; }
  Task AskState(int) override { co_return; }
  int RxCount(int) const override { return 0; }
  void ResetReceive(int) override {}
};

// Satisfies the page's need for a title sink; no test here reads the title.
class NullTitle final : public ITitleSink {
 public:
  void ShowModeAndFrequency(const std::string&, const std::string&) override {}
};

// Holds the fakes and builds the page on demand. Start is separate from SetUp so that each test
// can first write its profile and set failOpen.
class RigPageViewTest : public ::testing::Test {
 protected:
  void SetUp() override { tavro::testing::EnsureQtApp(); }

  void TearDown() override {
    view.reset();
    // The page is null when a test never called Start or has already put it away, as the switching
    // test does at the end of each case.
    if (page) page->Destroy(profile);
  }

  // Builds the page logic over fake ports, loads `profile` and puts the view on it.
  void Start() {
    RigPageServices services{messages, clock, timers, panel, hamlog, title, {}, {}};
    services.makePorts = [this](std::array<RigRow, kRigCount>&, const IProfile&) {
      auto fake = std::make_unique<FakeRigPorts>();
      // The flags are copied into the fake when it is made, so a test must set failOpen before
      // Start; a later change would not reach the port.
      for (int rig = 0; rig < kRigCount; ++rig) fake->failOpen[static_cast<std::size_t>(rig)] = failOpen[static_cast<std::size_t>(rig)];
      ports = fake.get();
      return fake;
    };
    services.makeDialects = [](IRigPorts&, IPacer&, const IRigEnvironment&) {
      return std::make_unique<SilentDialects>();
    };
    page = std::make_unique<CForm1Dlg>(services);
    page->Initialize(profile);
    view = std::make_unique<RigPageView>(*page);
  }

  // Finds a control by its id in two ways, through the view's lookup and by the object name, which
  // is the id in decimal. Both must give the same widget, of the type asked for.
  template <typename W>
  W* Get(int id) const {
    auto* widget = qobject_cast<W*>(view->Control(id));
    EXPECT_NE(widget, nullptr) << "control " << id;
    EXPECT_EQ(view->findChild<W*>(QString::number(id)), widget) << "object name of " << id;
    return widget;
  }
  void Click(int id) { Get<QCheckBox>(id)->click(); }
  // Setting the index in code does not emit activated, which Qt reserves for the user's own
  // choice, so the signal is sent by hand to make the view react as to a real pick.
  void Choose(int id, int index) {
    QComboBox* combo = Get<QComboBox>(id);
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
  }
  // Sends one key press per character, because setText would not emit textEdited as typing does.
  // The old text is selected first, so the first character replaces it.
  void Type(int id, const QString& text) {
    QLineEdit* edit = Get<QLineEdit>(id);
    edit->selectAll();
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(edit, &press);
    }
  }

  tavro::testing::FakeClock clock;
  tavro::testing::FakeTimers timers;
  tavro::testing::RecordingMessageBox messages{tavro::testing::Boxes::Unexpected};
  tavro::testing::MemoryProfile profile;
  IdlePanelLink panel;
  AbsentHamlogLink hamlog;
  NullTitle title;
  std::array<bool, kRigCount> failOpen{};
  FakeRigPorts* ports = nullptr;
  // Declared last, and the view after the page, so that they are destroyed before the fakes they
  // use and the view before its page.
  std::unique_ptr<CForm1Dlg> page;
  std::unique_ptr<RigPageView> view;
};

// Whether each control of one rig's row accepts input. EnabledOf fills it by position, so its list
// must keep the order of these fields.
struct RowWidgets {
  bool kind, com, speed, digits, dtrRts, rigId, pcId, read, trxSend, offsetOn, offsetMHz;
};

RowWidgets EnabledOf(RigPageView& view, int rig) {
  const t102::RigRowIds& id = t102::kRigRowIds[static_cast<std::size_t>(rig)];
  const auto on = [&view](int control) { return view.Control(control)->isEnabled(); };
  return {on(id.kind),  on(id.com),  on(id.speed), on(id.digits),  on(id.dtrRts),   on(id.rigId),
          on(id.pcId),  on(id.read), on(id.trxSend), on(id.offsetOn), on(id.offsetMHz)};
}

TEST_F(RigPageViewTest, SwitchingARigOnAndOffSetsWhichControlsAcceptInput) {
  struct Case { int rig; int kind; };
  // Row 2 comes twice, as ICOM and as YAESU1, so that one row is seen both with and without its ID
  // boxes.
  const Case cases[] = {{0, kKindIcom}, {1, kKindYaesu3}, {2, kKindIcom}, {2, kKindYaesu1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rig " << c.rig + 1 << " kind " << c.kind);
    Start();
    const t102::RigRowIds& id = t102::kRigRowIds[static_cast<std::size_t>(c.rig)];
    // The kind is chosen while the port is closed, since the selector is disabled once the rig is
    // on.
    Choose(id.kind, c.kind);
    const bool icom = c.kind == kKindIcom;
    RowWidgets e = EnabledOf(*view, c.rig);
    EXPECT_TRUE(e.kind && e.com && e.speed && e.digits && e.dtrRts);
    // The two ID boxes belong to ICOM rows; for the YAESU kinds here they stay disabled even with
    // the port closed.
    EXPECT_EQ(e.rigId, icom);
    EXPECT_EQ(e.pcId, icom);

    Click(id.use);
    ASSERT_TRUE(ports->IsOpen(c.rig));
    EXPECT_TRUE(Get<QCheckBox>(id.use)->isChecked());
    e = EnabledOf(*view, c.rig);
    // An open port locks what it was opened with, while reading, transceive sending and the offset
    // can still be changed.
    EXPECT_FALSE(e.kind || e.com || e.speed || e.digits || e.dtrRts || e.rigId || e.pcId);
    EXPECT_TRUE(e.read && e.trxSend && e.offsetOn && e.offsetMHz);

    Click(id.use);
    EXPECT_FALSE(ports->IsOpen(c.rig));
    e = EnabledOf(*view, c.rig);
    EXPECT_TRUE(e.kind && e.com && e.speed && e.digits && e.dtrRts);
    EXPECT_EQ(e.rigId, icom);
    EXPECT_EQ(e.pcId, icom);
    TearDown();
    view.reset();
    // With the page gone, the TearDown that the framework runs after the last case does not
    // destroy it again.
    page.reset();
  }
}

TEST_F(RigPageViewTest, AFailedOpenLeavesTheBoxUncheckedAndTheRowEditable) {
  // Index 1 is the row stored as Rig2, whose saved use makes the page try the port while loading.
  failOpen[1] = true;
  profile.Set("Rig2", "Use", "1");  // the port is gone since the last run
  Start();
  const t102::RigRowIds& id = t102::kRigRowIds[1];
  EXPECT_FALSE(Get<QCheckBox>(id.use)->isChecked());
  EXPECT_TRUE(view->Control(id.kind)->isEnabled());

  // The click itself checks the box, so the view has to take the mark away again once the open is
  // refused.
  Click(id.use);
  EXPECT_FALSE(Get<QCheckBox>(id.use)->isChecked());
  EXPECT_FALSE(page->Row(1).use);
  EXPECT_TRUE(view->Control(id.com)->isEnabled());
}

TEST_F(RigPageViewTest, ReadBoxesShowOnlyOneRigBeingRead) {
  profile.Set("Rig2", "Read", "1");
  profile.Set("Rig3", "Read", "1");
  Start();
  // Collects the three read boxes as shown, so one comparison covers both the box that is on and
  // those that must be off.
  const auto readShown = [this] {
    std::array<bool, kRigCount> shown{};
    for (int rig = 0; rig < kRigCount; ++rig)
      shown[static_cast<std::size_t>(rig)] = Get<QCheckBox>(t102::kRigRowIds[static_cast<std::size_t>(rig)].read)->isChecked();
    return shown;
  };
  // The profile marks two rigs as read; the first, Rig 2, is kept and Rig 3 is dropped.
  EXPECT_EQ(readShown(), (std::array<bool, 3>{false, true, false}));
  Click(t102::kRigRowIds[0].read);
  EXPECT_EQ(readShown(), (std::array<bool, 3>{true, false, false}));
  Click(t102::kRigRowIds[2].read);
  EXPECT_EQ(readShown(), (std::array<bool, 3>{false, false, true}));
  // Clicking the box that is already on turns it off, and no other rig takes its place.
  Click(t102::kRigRowIds[2].read);
  EXPECT_EQ(readShown(), (std::array<bool, 3>{false, false, false}));
  for (const RigRow& row : page->Rows()) EXPECT_FALSE(row.read);
}

TEST_F(RigPageViewTest, OffsetBoxBackgroundFollowsItsOffsetSwitch) {
  // The offset keys also count from 1, so Use3 switches on row 2, the one row that starts with the
  // normal background.
  profile.Set("Offset", "Use3", "1");
  Start();
  const QColor light = view->palette().color(QPalette::Midlight);
  const QColor window = view->palette().color(QPalette::Base);
  // If the palette gave both roles one colour, the comparisons below could not tell on from off.
  ASSERT_NE(light, window);
  const auto background = [this](int rig) {
    return Get<QLineEdit>(t102::kRigRowIds[static_cast<std::size_t>(rig)].offsetMHz)->palette().color(QPalette::Base);
  };
  EXPECT_EQ(background(0), light);
  EXPECT_EQ(background(2), window);

  Click(t102::kRigRowIds[0].offsetOn);
  EXPECT_TRUE(page->Row(0).offsetOn);
  EXPECT_EQ(background(0), window);
  Click(t102::kRigRowIds[0].offsetOn);
  EXPECT_EQ(background(0), light);
  Click(t102::kRigRowIds[2].offsetOn);
  EXPECT_EQ(background(2), light);
}

TEST_F(RigPageViewTest, LoadedSettingsAppearInTheControls) {
  profile.Set("Rig2", "Maker", "3");
  // Stored selector values are indexes from 0: 4 shows COM5, and 5 shows the sixth speed,
  // 115200bps.
  profile.Set("Rig2", "Com", "4");
  profile.Set("Rig2", "Bps", "5");
  profile.Set("Rig2", "RigID", "A4");
  profile.Set("Rig2", "DtrRts", "0");
  profile.Set("Offset", "Val2", "-0.5");
  profile.Set("Hamlog", "Folder", "/opt/hamlog");
  profile.Set("KMWpc", "Use", "1");
  Start();
  const t102::RigRowIds& id = t102::kRigRowIds[1];
  EXPECT_EQ(Get<QComboBox>(id.kind)->currentText(), "YAESU3(FTDX5K)");
  EXPECT_EQ(Get<QComboBox>(id.com)->currentText(), "COM5");
  EXPECT_EQ(Get<QComboBox>(id.speed)->currentText(), "115200bps");
  EXPECT_EQ(Get<QLineEdit>(id.rigId)->text(), "A4");
  EXPECT_EQ(Get<QLineEdit>(id.offsetMHz)->text(), "-0.5");
  EXPECT_FALSE(Get<QCheckBox>(id.dtrRts)->isChecked());
  // Rig 1 has no stored value, so its box shows the default, on; this also shows that Rig2's 0
  // stayed in its own row.
  EXPECT_TRUE(Get<QCheckBox>(t102::kRigRowIds[0].dtrRts)->isChecked());
  EXPECT_EQ(Get<QLineEdit>(t102::kHamlogFolder)->text(), "/opt/hamlog");
  EXPECT_TRUE(Get<QCheckBox>(t102::kKmwpcUse)->isChecked());
  // Nothing was stored for this selector either; COM21 is its default.
  EXPECT_EQ(Get<QComboBox>(t102::kExtCom)->currentText(), "COM21");
}

TEST_F(RigPageViewTest, UserEditsReachThePageState) {
  Start();
  const t102::RigRowIds& id = t102::kRigRowIds[2];
  Type(id.rigId, "94");
  Type(id.pcId, "E0");
  Type(id.offsetMHz, "116");
  Type(id.digits, "8");
  // The page keeps the item's index, not its number: 11 is COM12.
  Choose(id.com, 11);
  Choose(id.speed, 0);
  // This box and the next start checked, so one click turns them off, while the HAMLOG boxes start
  // unchecked and are turned on.
  Click(id.trxSend);
  Click(id.dtrRts);
  Click(t102::kHamlogUse);
  Click(t102::kHamlogModeOff);
  Type(t102::kHamlogFolder, "C:\\Hamlog");

  const RigRow& row = page->Row(2);
  EXPECT_EQ(row.rigId, "94");
  EXPECT_EQ(row.pcId, "E0");
  EXPECT_EQ(row.offsetMHz, "116");
  EXPECT_EQ(row.digits, "8");
  EXPECT_EQ(row.com, 11);
  EXPECT_EQ(row.speed, 0);
  EXPECT_FALSE(row.trxSend);
  EXPECT_FALSE(row.dtrRts);
  EXPECT_TRUE(page->Hamlog().use);
  EXPECT_TRUE(page->Hamlog().modeOff);
  // Never clicked, so it shows that the neighbouring boxes are not wired to the wrong field.
  EXPECT_FALSE(page->Hamlog().read);
  EXPECT_EQ(page->Hamlog().folder, "C:\\Hamlog");
  EXPECT_EQ(page->Row(0).rigId, "6E");  // other rows untouched
}

TEST_F(RigPageViewTest, ControlsCarryTheirCaptionsTooltipsAndPlaces) {
  Start();
  struct Case {
    int id;
    const char* caption;
    const char* tooltip;
  };
  // The strings are compared exactly, with their half-width kana and the leading space of the rig
  // titles, so an edit that tidies them in one place must be made in the other too.
  const Case cases[] = {
      {1168, " Rig 1", ""},
      {1207, " Rig 3", ""},
      {1184, "使用する", "使用するときﾁｪｯｸ"},
      {1163, "読取", "読取先を選択（Rig1,2,3択一）"},
      {1185, "読取", "読取先を選択（Rig1,2,3択一"},
      {1202, "読取", "読取先を選択（Rig1,2,3択一）"},
      {1268, "ﾄﾗﾝｼｰﾌﾞ送信", "ﾘｸﾞ側IDを用いて全機器へ同報送信する (読取ｵﾝICOM用)"},
      {1189, "DTR/RTS ｵﾝ", ""},
      {1203, "周波数ｵﾌｾｯﾄ", ""},
      {1179, "", "ﾘｸﾞの種別を指定"},
      {1197, "", "通信ﾎﾟｰﾄ番号を指定"},
      {1159, "", "通信速度を指定"},
      {1199, "", "ﾘｸﾞ側IDを指定 (ICOM用)"},
      {1161, "", "PC側IDを指定 (ICOM用)"},
      {1188, "", "周波数桁数を指定 (YAESU用)"},
      {1174, "HAMLOG", ""},
      {1170, "使用する", "使用するときﾁｪｯｸ"},
      {1172, "読取", "読取先を選択"},
      {1269, "Mode除く", "Modeを除外する"},
      {1213, "Exeﾌｫﾙﾀﾞ", ""},
      {1171, "", "Hamlogのﾌｫﾙﾀﾞを指定 (Hamlogのｼｮｰﾄｶｯﾄをﾄﾞﾗｯｸﾞ&ﾄﾞﾛｯﾌﾟ)して指定"},
      {1173, "KMWpc更新", "HAMLOGと同時にKMWpcを更新するときﾁｪｯｸ"},
  };
  // The template measures in dialog units, which scale with the font, so pixel places can be
  // worked out only from the view's own font.
  const DialogBaseUnits base = BaseUnitsFor(view->font());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QWidget* widget = view->findChild<QWidget*>(QString::number(c.id));
    ASSERT_NE(widget, nullptr);
    // Each widget family keeps its caption elsewhere. Edits and selectors have none, and the
    // string left null here equals the empty text in the table.
    QString caption;
    if (auto* box = qobject_cast<QAbstractButton*>(widget)) caption = box->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) caption = group->title();
    if (auto* label = qobject_cast<QLabel*>(widget)) caption = label->text();
    EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.tooltip));
    EXPECT_TRUE(widget->isVisibleTo(view.get()));
  }

  // Places: Rig 1 as the template gives it, Rig 2 and Rig 3 the same row moved down.
  struct Place { int id; QRect du; };
  // The rows are not evenly spaced: Rig 2 lies 45 units below Rig 1 and Rig 3 another 47. The kind
  // selector thus goes from 14 to 59 to 106, the same steps as its group.
  const Place places[] = {
      {1168, QRect(5, 5, 318, 43)},   {1190, QRect(5, 50, 318, 43)},  {1207, QRect(5, 97, 318, 43)},
      {1157, QRect(81, 14, 78, 12)},  {1180, QRect(160, 59, 39, 12)}, {1198, QRect(199, 106, 49, 12)},
      {1165, QRect(197, 30, 32, 12)}, {1187, QRect(197, 75, 32, 12)}, {1205, QRect(301, 122, 15, 12)},
      {1174, QRect(5, 143, 318, 26)}, {1171, QRect(160, 152, 103, 12)},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.id);
    const QRect placed = view->Control(p.id)->geometry();
    const QRect templated = DialogRectToPixels(p.du, base);
    EXPECT_EQ(placed.topLeft(), templated.topLeft());
    EXPECT_EQ(placed.height(), templated.height());
    // A selector may take a few pixels of the free room to its right to show its longest item.
    EXPECT_GE(placed.width(), templated.width());
    // The extra width is limited to one base unit of the font; position and height must match the
    // template exactly.
    EXPECT_LE(placed.width(), templated.width() + base.width);
  }
  EXPECT_EQ(view->sizeHint(), DialogRectToPixels(QRect(0, 0, 329, 185), base).size());

  // The order matters as well as the words, since the profile stores the index: a Maker of 3 must
  // mean YAESU3(FTDX5K).
  const QStringList kinds = {"ICOM", "YAESU1(817)", "YAESU2(1000MKV)", "YAESU3(FTDX5K)", "KENWOOD", "Hamlib"};
  QComboBox* kind = Get<QComboBox>(1196);
  ASSERT_EQ(kind->count(), kinds.size());
  for (int i = 0; i < kinds.size(); ++i) EXPECT_EQ(kind->itemText(i), kinds[i]);
  EXPECT_FALSE(kind->isEditable());
  QComboBox* com = Get<QComboBox>(1158);
  ASSERT_EQ(com->count(), 50);
  EXPECT_EQ(com->itemText(0), "COM1");
  EXPECT_EQ(com->itemText(49), "COM50");
  QComboBox* speed = Get<QComboBox>(1181);
  ASSERT_EQ(speed->count(), 6);
  EXPECT_EQ(speed->itemText(0), "4800bps");
  EXPECT_EQ(speed->itemText(5), "115200bps");
}

TEST_F(RigPageViewTest, HiddenControlsStayHidden) {
  // Switches on something whose box is hidden, to check below that hidden controls still follow
  // the loaded state.
  profile.Set("Ext_IF", "Use", "1");
  Start();
  // isVisible is false for every child of a window that is not shown, so without this the check on
  // the visible controls would fail.
  view->show();
  int hidden = 0;
  for (const t102::ControlSpec& def : t102::Controls()) {
    if (def.id == t102::kStaticId) continue;
    // Here the view is compared with the template's own flags.
    EXPECT_EQ(view->Control(def.id)->isVisible(), !def.hidden) << def.id;
    hidden += def.hidden ? 1 : 0;
  }
  // These nine are named outright, so a changed flag in the template table cannot make one of them
  // appear unnoticed.
  for (int id : {1210, 1211, 1218, 1216, 1217, 1209, 1215, 1, 2}) {
    EXPECT_FALSE(view->Control(id)->isVisible()) << id;
  }
  EXPECT_FALSE(view->Control(1215)->isEnabled());
  EXPECT_TRUE(Get<QCheckBox>(1211)->isChecked());  // kept in step with what will be saved
  EXPECT_GE(hidden, 9);
}

TEST_F(RigPageViewTest, APageThatOutlivesItsViewNoLongerCallsIt) {
  Start();
  view.reset();
  // No box is left to set the flag, so the test sets it and then calls the handler that a click
  // would reach.
  page->Row(0).read = true;
  page->OnReadClicked(0);  // notifies the change; a dangling listener would touch freed widgets
  EXPECT_TRUE(page->Row(0).read);
}

TEST_F(RigPageViewTest, EveryControlHasAnAccessibleNameAndItsTooltipAsDescription) {
  Start();
  // Hidden placeholders without any text are never shown and have nothing to be called by.
  for (const t102::ControlSpec& def : t102::Controls()) {
    if (def.id == t102::kStaticId || def.hidden) continue;
    QWidget* widget = view->Control(def.id);
    ASSERT_NE(widget, nullptr) << def.id;
    EXPECT_FALSE(widget->accessibleName().isEmpty()) << def.id;
    // The tooltip, then the keys the control takes (a COM selector's menu keys).
    EXPECT_TRUE(widget->accessibleDescription().startsWith(widget->toolTip())) << def.id;
  }
  // The COM selector has a context menu, and its description must name the key that opens it for
  // those who use no pointer.
  EXPECT_TRUE(view->Control(t102::kRigRowIds[0].com)->accessibleDescription().contains("Shift+F10"));
  const t102::RigRowIds& rig2 = t102::kRigRowIds[1];
  struct Case { int id; const char* name; };
  // Edits and selectors without a caption take the label in front of them, else their tooltip;
  // each says first which rig (or HAMLOG) it belongs to.
  for (const Case c : {Case{rig2.use, "Rig 2 使用する"}, Case{rig2.rigId, "Rig 2 ICOM RIG"}, Case{rig2.pcId, "Rig 2 PC"},
                       Case{rig2.digits, "Rig 2 YAESU3 Hz桁数"}, Case{rig2.offsetMHz, "Rig 2 周波数ｵﾌｾｯﾄ MHz"},
                       Case{rig2.kind, "Rig 2 ﾘｸﾞの種別を指定"}, Case{t102::kHamlogUse, "HAMLOG 使用する"},
                       Case{t102::kHamlogFolder, "HAMLOG Exeﾌｫﾙﾀﾞ"}, Case{rig2.group, "Rig 2"}}) {
    // Trimmed because the group titles in the template begin with a space.
    EXPECT_EQ(view->Control(c.id)->accessibleName().trimmed(), QString::fromUtf8(c.name)) << c.id;
  }
  // A list is read by the page's name, its item as its value (Qt's own object on Linux reads the
  // item as the name, which is what AT-SPI then exports).
  page->Row(1).kind = 3;
  // The row was changed directly, not through a control, so the view must be told to copy the new
  // kind into its selector.
  view->Refresh();
  QAccessibleInterface* kind = QAccessible::queryAccessibleInterface(view->Control(rig2.kind));
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->role(), QAccessible::ComboBox);
  EXPECT_EQ(kind->text(QAccessible::Name), "Rig 2 ﾘｸﾞの種別を指定");
  EXPECT_EQ(kind->text(QAccessible::Value), "YAESU3(FTDX5K)");
  EXPECT_EQ(kind->childCount(), 1);  // the list of items stays reachable
  // No two controls are called alike (a label shares its name with the box it names).
  std::map<QString, int> seen;
  // Direct children only, which leaves out the widgets that selectors and edits build inside
  // themselves.
  for (QWidget* widget : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (widget->isHidden() || widget->accessibleName().isEmpty() || qobject_cast<QLabel*>(widget)) continue;
    // The count is raised before it is compared, so the first use of a name gives 1 and a second
    // control with that name gives 2 and fails.
    EXPECT_EQ(++seen[widget->accessibleName()], 1) << "called alike: " << widget->accessibleName().toStdString();
  }
}

// The template's fonts do not exist here. Left to the desktop, a Latin locale gave the Latin text
// a Latin font and the Japanese text a CJK one: selectors cut "COM50" and "115200bps", and
// captions came out at several sizes. One font with both scripts, at the template's size, must
// let every item and caption read whole.
// In each of the window's languages: the English captions must fit the same rectangles.
class RigPageFitTest : public RigPageViewTest, public ::testing::WithParamInterface<Language> {};

TEST_P(RigPageFitTest, EverySelectorItemAndCaptionFitsItsControlInTheTemplateFont) {
  // Set before Start, so the captions are already in the tested language when the view is built.
  const test::ScopedLanguage language(GetParam());
  Start();
  view->show();
  QCoreApplication::processEvents();
  int combos = 0, captions = 0;
  for (QWidget* widget : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!widget->isVisibleTo(view.get())) continue;
    SCOPED_TRACE(widget->objectName().toStdString() + " " + widget->metaObject()->className());
    // QFontInfo tells which font was really matched, whereas the widget's font tells just what was
    // asked for.
    EXPECT_EQ(QFontInfo(widget->font()).family().toStdString(), kTemplateFontFamily);
    EXPECT_EQ(widget->font().pointSize(), t102::kFontPointSize);  // one size: nothing shrunk
    const QFontMetrics metrics(widget->font());
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      ++combos;
      QStyleOptionComboBox option;
      option.initFrom(combo);
      option.editable = false;
      option.frame = true;
      // Asks the style for the part of the box that holds text, without the arrow and frame; the
      // selector's full width would be too generous.
      const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, combo);
      // All items are measured, not just the current one. In a field 60 pixels wide, for example,
      // an item may take up to 58.
      for (int i = 0; i < combo->count(); ++i) {
        // The style draws the item one pixel in from each side of its field.
        EXPECT_LE(metrics.horizontalAdvance(combo->itemText(i)), field.width() - 2)
            << combo->itemText(i).toStdString();
      }
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      ++captions;
      QStyleOptionButton option;
      option.initFrom(box);
      option.text = box->text();
      // The area beside the check mark, which is what remains for the caption.
      const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
      EXPECT_LE(metrics.horizontalAdvance(box->text()), contents.width()) << box->text().toStdString();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      ++captions;
      EXPECT_LE(metrics.horizontalAdvance(label->text()), label->contentsRect().width()) << label->text().toStdString();
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      ++captions;
      EXPECT_LE(metrics.horizontalAdvance(group->title()), group->width());
    }
  }
  // Three rows with three selectors each: kind, COM port and speed.
  EXPECT_EQ(combos, 9);
  // A lower bound, so that the loop cannot pass by finding hardly any captions to measure.
  EXPECT_GE(captions, 20);

  // Whatever room a text took, no control covers another.
  std::vector<QWidget*> controls;
  for (QWidget* widget : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Group boxes are left out because they are siblings of the controls they frame and overlap
    // them by design.
    if (widget->isVisibleTo(view.get()) && !qobject_cast<QGroupBox*>(widget)) controls.push_back(widget);
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    // Starting after i compares each pair once and no control with itself.
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
          << controls[i]->objectName().toStdString() << " " << controls[j]->objectName().toStdString();
    }
  }
}

// The prefix given here is part of the test names that the child's filter below matches, so both
// must change together.
INSTANTIATE_TEST_SUITE_P(Languages, RigPageFitTest, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(LanguageCode(info.param)); });

// The same check in a fresh process under each locale, since the desktop's font choice follows
// the locale the program starts in. The locales need not be installed: the font configuration
// and the toolkit read the names from the environment.
TEST(RigPageLocales, ItemsAndCaptionsFitUnderTheCAndTheJapaneseLocale) {
  // Holds the output of each child, which is printed when its run fails.
  tavro::testing::ScratchFolder dir;
  for (const char* locale : {"C.UTF-8", "ja_JP.UTF-8"}) {
    SCOPED_TRACE(locale);
    std::map<std::string, std::string> env;
    // Copied into a map so that a setting below replaces the inherited one and does not stand
    // beside it. The split is at the first equals sign: A=b=c gives the name A and the value b=c.
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      const auto eq = entry.find('=');
      if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES"}) env[name] = locale;
    // GNU gettext prefers LANGUAGE to the locale variables for messages, so an inherited value
    // could override the locale under test.
    env.erase("LANGUAGE");
    // Lets the child run without a display.
    env["QT_QPA_PLATFORM"] = "offscreen";
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
    // Pointers are taken only after the list of strings is complete, since growing it could move
    // the strings and leave earlier pointers invalid.
    std::vector<char*> envp;
    for (auto& entry : envStrings) envp.push_back(entry.data());
    // posix_spawn finds the end of the environment by this null pointer.
    envp.push_back(nullptr);

    // Linux's link to the running program, so the child is this same test binary wherever it was
    // built.
    std::string program = "/proc/self/exe";
    // Selects just the fit test; without a filter the child would run this test too and start
    // children of its own.
    std::string filter =
        "--gtest_filter=Languages/RigPageFitTest.EverySelectorItemAndCaptionFitsItsControlInTheTemplateFont/*";
    char* argv[] = {program.data(), filter.data(), nullptr};
    const std::string output = dir.File(std::string("out-") + locale);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Actions run in the order added: standard output already goes to the file here, so standard
    // error follows it. The other way round it would keep the parent's output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, and on failure there is no child to wait for,
    // so the test stops here.
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string text = tavro::testing::ReadFile(output);
    // WIFEXITED comes first because the exit status means something only if the child ended by
    // itself and was not killed by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    // A filter that matches nothing also ends with status 0, so the count is checked too. It is
    // one test per language; adding to kLanguages means changing this number.
    EXPECT_NE(text.find("[  PASSED  ] 2 tests."), std::string::npos) << text;
  }
}

// The group's frame line runs through the middle of its title, half a line below the box's top,
// as the template draws it; a style that puts the title above the frame runs the line through the
// first row of controls instead.
TEST_F(RigPageViewTest, GroupBoxTitleSitsOnTheFrameLineAboveTheFirstRow) {
  Start();
  view->show();
  QCoreApplication::processEvents();
  struct Case {
    int group;
    int firstRow;  // a control of the group's first row
  };
  // Each group with a control from its top row, which the frame line must stay above.
  const Case cases[] = {{1168, 1162}, {1190, 1184}, {1207, 1201}, {1174, 1170}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    auto* group = Get<QGroupBox>(c.group);
    // Drawn to an image because the place of the frame line is up to the style and cannot be read
    // from the widget's geometry.
    const QImage image = group->grab().toImage();
    const int x = image.width() * 3 / 4;  // clear of the title
    int line = -1;
    // Goes down one column until a pixel differs from the top one, which is the frame line. If
    // none differs, line stays -1 and the lower bound below fails.
    for (int y = 1; y < image.height() && line < 0; ++y) {
      if (image.pixel(x, y) != image.pixel(x, 0)) line = y;
    }
    const int textHeight = QFontMetrics(group->font()).height();
    // The line may be one pixel off the middle of the text: with a font 16 pixels high it must lie
    // between 7 and 9.
    EXPECT_GE(line, textHeight / 2 - 1);
    EXPECT_LE(line, textHeight / 2 + 1);
    // The line was found in the group's own coordinates, so the group's position is added to
    // compare it with a control placed in the view.
    EXPECT_LT(group->y() + line, view->Control(c.firstRow)->y());
  }
}

}  // namespace
}  // namespace tavro
