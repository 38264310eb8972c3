// Dropping HAMLOG's program, a file of its folder, a shortcut or a launcher onto the rig-control
// page, on real files in a scratch folder.

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "loggers/hamlog_drop.h"
#include "platform/scratch_folder.h"
#include "support/fakes.h"

namespace tavro::testing {
namespace {

namespace fs = std::filesystem;

// The fixture builds a scratch tree in which the folder hamlog holds Hamlogw.exe and readme.txt,
// while desk beside it holds other.txt and no program. Each test drops names through Drop, which
// passes the shared group and messages to OnDropFiles, and then compares group.folder and the
// recorded messages. The folder starts as "/previous/", a value no drop here can produce, so a
// refused drop can be seen to leave it alone.
class HamlogDrop : public ::testing::Test {
 protected:
  // Expected folders are compared as text, so the root is made canonical first; a scratch path
  // that itself ran through a link could otherwise be spelt differently once links are resolved.
  HamlogDrop() : root(fs::canonical(scratch.Path())) {
    hamlog = root / "hamlog";
    fs::create_directories(hamlog);
    fs::create_directories(root / "desk");
    Touch(hamlog / "Hamlogw.exe");
    Touch(hamlog / "readme.txt");
    Touch(root / "desk" / "other.txt");
    group.folder = "/previous/";
  }

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next step. The parent folder must already exist, because a failure to open is not reported
  // here.
  static void Touch(const fs::path& path, const std::string& text = "x") { std::ofstream(path) << text; }

  // Drops `names`; true when the folder box was set.
  bool Drop(const std::vector<std::string>& names) { return OnDropFiles(names, group, messages); }

  // The folder as the system names it, ending in its own separator.
  std::string HamlogFolder() const { return (hamlog / "").string(); }

  // Exactly one message must be waiting, so a test that drops repeatedly clears the list between
  // drops. The ASSERT protects messages[0], but it leaves only this helper: the calling test
  // carries on.
  void ExpectMissingFileMessage() {
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "以下のファイルが不足しています     \n\n       Hamlogw.exe");
    EXPECT_EQ(messages.messages[0].caption, "TAVRO");
    EXPECT_EQ(group.folder, "/previous/");
  }

  // Must stay declared before root, because members are initialised in this order and root reads
  // scratch.Path().
  ScratchFolder scratch;
  fs::path root, hamlog;
  HamlogGroup group;
  RecordingMessageBox messages;
};

TEST_F(HamlogDrop, ProgramOrAnyFileOfItsFolderSetsTheFolder) {
  for (const char* name : {"Hamlogw.exe", "readme.txt"}) {
    SCOPED_TRACE(name);
    // Set back on each pass, so the second name cannot pass on the folder that the first one set.
    group.folder = "/previous/";
    EXPECT_TRUE(Drop({(hamlog / name).string()}));
    EXPECT_EQ(group.folder, HamlogFolder());
  }
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(HamlogDrop, SymbolicLinksAreShortcutsToTheirTarget) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need administrator rights on Windows, where shortcuts are .lnk files";
#else
  fs::create_symlink(hamlog / "Hamlogw.exe", root / "desk" / "HAMLOG");
  // A relative target counts from the folder that holds the link, here desk, so this one ends at
  // hamlog/readme.txt.
  fs::create_symlink("../hamlog/readme.txt", root / "desk" / "readme.LNK");
  // A link to a link still ends at the program.
  fs::create_symlink(root / "desk" / "HAMLOG", root / "desk" / "again");
  for (const char* name : {"HAMLOG", "readme.LNK", "again"}) {
    SCOPED_TRACE(name);
    group.folder = "/previous/";
    EXPECT_TRUE(Drop({(root / "desk" / name).string()}));
    EXPECT_EQ(group.folder, HamlogFolder());
  }
#endif
}

TEST_F(HamlogDrop, LaunchersResolveToTheProgramTheyStartWhateverTheCaseOfTheirExtension) {
#ifdef _WIN32
  GTEST_SKIP() << ".desktop launchers are the shortcuts of Linux desktops; their programs are named by Linux paths";
#else
  Touch(root / "desk" / "hamlog.desktop",
        "[Desktop Entry]\nType=Application\nName=HAMLOG\nExec=" + (hamlog / "Hamlogw.exe").string() + " %f\n");
  // This launcher starts readme.txt and is still accepted: what matters is that the target's
  // folder holds Hamlogw.exe, not that the target is the program.
  Touch(root / "desk" / "HAMLOG.Desktop",
        "[Desktop Entry]\nExec=\"" + (hamlog / "readme.txt").string() + "\" --log\n");
  for (const char* name : {"hamlog.desktop", "HAMLOG.Desktop"}) {
    SCOPED_TRACE(name);
    group.folder = "/previous/";
    EXPECT_TRUE(Drop({(root / "desk" / name).string()}));
    EXPECT_EQ(group.folder, HamlogFolder());
  }
#endif
}

TEST_F(HamlogDrop, UnresolvableShortcutsShowTheMissingFileMessage) {
  messages.Expect(testing::Boxes::Expected);
  struct Case {
    const char* name;
    // Called inside the loop, so each file is made just before its drop and under its own trace.
    std::function<fs::path()> make;
  };
  const std::vector<Case> cases = {
#ifndef _WIN32  // symbolic links need administrator rights on Windows
      {"DanglingLink",
       [&] {
         fs::create_symlink(root / "gone" / "Hamlogw.exe", root / "desk" / "dangling");
         return root / "desk" / "dangling";
       }},
#endif
      {"LauncherWithRelativeExec",
       [&] {
         // The first word, wine, is no absolute path, so no program is found, although Hamlogw.exe
         // follows as an argument.
         Touch(root / "desk" / "wine.desktop", "[Desktop Entry]\nExec=wine Hamlogw.exe\n");
         return root / "desk" / "wine.desktop";
       }},
      {"LauncherOfAMissingProgram",
       [&] {
         Touch(root / "desk" / "missing.desktop", "[Desktop Entry]\nExec=" + (root / "gone" / "x").string() + "\n");
         return root / "desk" / "missing.desktop";
       }},
      {"LauncherWithoutEntry",
       [&] {
         // The program exists and the path is absolute; only the group name is wrong, so the
         // refusal can come from nothing else.
         Touch(root / "desk" / "empty.desktop", "[Other]\nExec=" + (hamlog / "Hamlogw.exe").string() + "\n");
         return root / "desk" / "empty.desktop";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.messages.clear();
    EXPECT_FALSE(Drop({c.make().string()}));
    ExpectMissingFileMessage();
  }
}

TEST_F(HamlogDrop, TheFolderItselfStandsInItsParentAndIsRefused) {
  messages.Expect(testing::Boxes::Expected);
  // With or without the trailing separator, the name stands for an entry of root, and root itself
  // holds no Hamlogw.exe.
  for (const std::string& name : {hamlog.string(), hamlog.string() + "/"}) {
    SCOPED_TRACE(name);
    messages.messages.clear();
    EXPECT_FALSE(Drop({name}));
    ExpectMissingFileMessage();
  }
}

TEST_F(HamlogDrop, OnlyTheFirstOfSeveralFilesCounts) {
  messages.Expect(testing::Boxes::Expected);
  // The second name alone would have succeeded, so the refusal shows that the list is not searched
  // for a usable one.
  EXPECT_FALSE(Drop({(root / "desk" / "other.txt").string(), (hamlog / "Hamlogw.exe").string()}));
  ExpectMissingFileMessage();
  messages.messages.clear();
  EXPECT_TRUE(Drop({(hamlog / "readme.txt").string(), (root / "desk" / "other.txt").string()}));
  EXPECT_EQ(group.folder, HamlogFolder());
}

TEST_F(HamlogDrop, AFolderNamedLikeTheProgramIsNotTheProgram) {
  messages.Expect(testing::Boxes::Expected);
  // A test for mere existence would accept this folder; the name must belong to something that is
  // not a directory.
  fs::create_directories(root / "desk" / "fake" / "Hamlogw.exe");
  Touch(root / "desk" / "fake" / "note.txt");
  EXPECT_FALSE(Drop({(root / "desk" / "fake" / "note.txt").string()}));
  ExpectMissingFileMessage();
}

TEST_F(HamlogDrop, NothingDroppedShowsTheMessage) {
  messages.Expect(testing::Boxes::Expected);
  // An empty list has no first name to look at, and it must end in the same message as a bad name.
  EXPECT_FALSE(Drop({}));
  ExpectMissingFileMessage();
}

TEST_F(HamlogDrop, NamesLongerThanTheOldBuffersAreTakenWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows paths end at 260 characters unless long paths are turned on for the machine";
#else
  fs::path deep = root;
  // Six names of 100 letters with their separators add 606 characters, and "/log.txt" adds 8. The
  // total is 614 plus the length of root, so the check against 624 below holds once root has 11
  // characters or more.
  for (int i = 0; i < 6; ++i) deep /= std::string(100, static_cast<char>('a' + i));
  fs::create_directories(deep);
  Touch(deep / "Hamlogw.exe");
  Touch(deep / "log.txt");
  ASSERT_GT((deep / "log.txt").string().size(), 1024u - 400u);
  EXPECT_TRUE(Drop({(deep / "log.txt").string()}));
  EXPECT_EQ(group.folder, deep.string() + "/");
  fs::create_symlink(deep / "Hamlogw.exe", root / "desk" / "deep");
  // Emptied so that the drop through the link has to set the folder itself.
  group.folder.clear();
  EXPECT_TRUE(Drop({(root / "desk" / "deep").string()}));
  EXPECT_EQ(group.folder, deep.string() + "/");
#endif
}

struct LauncherCase {
  const char* name;
  std::string text;
  std::optional<std::string> program;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LauncherCase; failures then show the case's name.
void PrintTo(const LauncherCase& c, std::ostream* os) { *os << c.name; }

class Launcher : public ::testing::TestWithParam<LauncherCase> {};

TEST_P(Launcher, NamesTheProgramItStarts) { EXPECT_EQ(DesktopEntryProgram(GetParam().text), GetParam().program); }

// In QuotedEscapes four backslashes come out as one and each \" as a plain quote; its text also
// ends without a newline. A nullopt means that no program is named, which is the result for a
// relative command, a localised key, an empty Exec and an Exec outside the [Desktop Entry] group.
INSTANTIATE_TEST_SUITE_P(
    Texts, Launcher,
    ::testing::Values(
        LauncherCase{"Plain", "[Desktop Entry]\nExec=/opt/h/Hamlogw.exe %U\n", "/opt/h/Hamlogw.exe"},
        LauncherCase{"Quoted", "[Desktop Entry]\nExec=\"/opt/my hamlog/Hamlogw.exe\" -x\n",
                     "/opt/my hamlog/Hamlogw.exe"},
        LauncherCase{"QuotedEscapes", R"([Desktop Entry]
Exec="/opt/a\\\\b/\"x\"" --y)", R"(/opt/a\b/"x")"},
        LauncherCase{"CarriageReturns", "[Desktop Entry]\r\nExec = /opt/h/Hamlogw.exe\r\n", "/opt/h/Hamlogw.exe"},
        LauncherCase{"OtherGroupIgnored", "[Desktop Action x]\nExec=/bad\n[Desktop Entry]\nExec=/good\n", "/good"},
        LauncherCase{"LocalisedKeyIgnored", "[Desktop Entry]\nExec[ja]=/bad\n", std::nullopt},
        LauncherCase{"Relative", "[Desktop Entry]\nExec=wine /opt/h/Hamlogw.exe\n", std::nullopt},
        LauncherCase{"NoEntry", "Exec=/opt/h/Hamlogw.exe\n", std::nullopt},
        LauncherCase{"EmptyExec", "[Desktop Entry]\nExec=\n", std::nullopt}));

}  // namespace
}  // namespace tavro::testing
