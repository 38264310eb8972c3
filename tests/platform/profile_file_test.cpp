#include "platform/profile_file.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <climits>
#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/scratch_folder.h"
#include "support/fakes.h"

namespace tavro {
namespace {

using testing::ReadFile;
using testing::RecordingMessageBox;
using testing::ScratchFolder;
using testing::WriteFile;

// Written by hand, as users and the Windows program leave them: comments, blank lines, a key of
// another program, names in any case, values with blanks and quotes.
const std::string kHandWritten =
    "; TAVRO settings\n"
    "\n"
    "[window]\n"
    "LEFT = 120\n"
    "top=\"45\"\n"
    "\n"
    "[DialScan]\n"
    "  FDisp = \"    7.000000\"  \n"
    "M1=''\n"
    "Note=keep me\n"
    "# not ours either\n"
    "Broken line without equals\n"
    "\n"
    "[Other]\n"
    "x=1\n";

TEST(ProfileFile, MissingFileGivesDefaultsAndIsNotCreatedByReading) {
  ScratchFolder dir;
  ProfileFile profile(dir.File("tavro.ini"));
  EXPECT_EQ(profile.State(), ProfileFile::LoadState::Missing);
  EXPECT_EQ(profile.GetInt("Window", "Left", 77), 77);
  EXPECT_EQ(profile.GetString("Window", "Title", "dflt"), "dflt");
  EXPECT_FALSE(std::filesystem::exists(dir.File("tavro.ini")));
}

TEST(ProfileFile, ReadsWithWindowsProfileSemantics) {
  ScratchFolder dir;
  WriteFile(dir.File("t.ini"), kHandWritten);
  ProfileFile profile(dir.File("t.ini"));
  ASSERT_EQ(profile.State(), ProfileFile::LoadState::Loaded);

  struct Case { const char* section; const char* key; const char* expected; };
  const Case cases[] = {
      {"Window", "Left", "120"},          // names match in any case
      {"WINDOW", "top", "45"},            // quotes from the file are dropped
      {"dialscan", "fdisp", "    7.000000"},  // trimmed outside the quotes, kept inside
      {"DialScan", "M1", ""},             // a pair of single quotes counts too
      {"DialScan", "Note", "keep me"},
      {"DialScan", "Missing", "<default>"},
      {"Nowhere", "x", "<default>"},
      {"Other", "Left", "<default>"},     // keys do not leak across sections
      {"DialScan", "Broken line without equals", "<default>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(profile.GetString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
  }
  // A default is returned as given: its quotes are the caller's business.
  EXPECT_EQ(profile.GetString("Nowhere", "x", "\"q\""), "\"q\"");
}

TEST(ProfileFile, IntegersAreDecimalAndAnythingElseGivesTheDefault) {
  ScratchFolder dir;
  WriteFile(dir.File("t.ini"),
            "[N]\na=123\nb= -5 \nc=\"42\"\nd=abc\ne=\nf=12abc\ng=99999999999\nh=+7\n"
            "i=2147483647\nj=-2147483648\nk=2147483648\nl=0x10\nm=-\n");
  ProfileFile profile(dir.File("t.ini"));
  struct Case { const char* key; int expected; };
  const Case cases[] = {{"a", 123}, {"b", -5},  {"c", 42},      {"d", -1},      {"e", -1},
                        {"f", 12},  {"g", -1},  {"h", 7},       {"i", INT_MAX}, {"j", INT_MIN},
                        {"k", -1},  {"l", 0},   {"m", -1},      {"none", -1}};
  for (const Case& c : cases) EXPECT_EQ(profile.GetInt("N", c.key, -1), c.expected) << c.key;
}

TEST(ProfileFile, SaveKeepsEveryLineItDoesNotOwn) {
  ScratchFolder dir;
  const std::string path = dir.File("t.ini");
  WriteFile(path, kHandWritten);
  {
    ProfileFile profile(path);
    EXPECT_TRUE(profile.WriteInt("Window", "Left", 300));       // existing key, other case
    EXPECT_TRUE(profile.WriteInt("WINDOW", "Width", 800));      // new key in an existing section
    EXPECT_TRUE(profile.WriteString("Fresh", "Key", "v a l"));  // new section at the end
    EXPECT_TRUE(profile.WriteString("DialScan", "Note", "keep me"));  // unchanged
  }
  EXPECT_EQ(ReadFile(path),
            "; TAVRO settings\n"
            "\n"
            "[window]\n"
            "LEFT=300\n"
            "top=\"45\"\n"
            "Width=800\n"
            "\n"
            "[DialScan]\n"
            "  FDisp = \"    7.000000\"  \n"
            "M1=''\n"
            "Note=keep me\n"
            "# not ours either\n"
            "Broken line without equals\n"
            "\n"
            "[Other]\n"
            "x=1\n"
            "\n"
            "[Fresh]\n"
            "Key=v a l\n");
  ProfileFile reread(path);
  EXPECT_EQ(reread.GetInt("window", "left", 0), 300);
  EXPECT_EQ(reread.GetString("fresh", "key", ""), "v a l");
}

TEST(ProfileFile, KeepsWindowsLineEndsAndAMissingFinalLineEnd) {
  ScratchFolder dir;
  const std::string path = dir.File("t.ini");
  WriteFile(path, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
  ProfileFile profile(path);
  EXPECT_EQ(profile.GetInt("A", "x", 0), 1);
  EXPECT_EQ(profile.GetInt("B", "y", 0), 2);  // no stray CR in the value
  ASSERT_TRUE(profile.WriteInt("A", "z", 3));
  EXPECT_EQ(ReadFile(path), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2");
}

TEST(ProfileFile, WritesGoThroughAtOnceOutsideAnUpdate) {
  ScratchFolder dir;
  const std::string path = dir.File("t.ini");
  ProfileFile profile(path);
  ASSERT_TRUE(profile.WriteInt("Window", "Left", 5));
  // A new file gets the line ends of the system's own editors.
#ifdef _WIN32
  EXPECT_EQ(ReadFile(path), "[Window]\r\nLeft=5\r\n");
#else
  EXPECT_EQ(ReadFile(path), "[Window]\nLeft=5\n");
#endif
  EXPECT_EQ(profile.State(), ProfileFile::LoadState::Loaded);
}

TEST(ProfileFile, AnUpdateSavesOnceAtTheOutermostEnd) {
  ScratchFolder dir;
  const std::string path = dir.File("t.ini");
  WriteFile(path, "[S]\na=1\n");
  ProfileFile profile(path);
  profile.BeginUpdate();
  profile.BeginUpdate();
  EXPECT_TRUE(profile.WriteInt("S", "a", 2));
  EXPECT_TRUE(profile.WriteInt("S", "b", 3));
  EXPECT_EQ(profile.GetInt("S", "a", 0), 2);  // readers see the new values at once
  EXPECT_TRUE(profile.EndUpdate());
  EXPECT_EQ(ReadFile(path), "[S]\na=1\n");  // inner end: still nothing on disk
  EXPECT_TRUE(profile.EndUpdate());
  EXPECT_EQ(ReadFile(path), "[S]\na=2\nb=3\n");
  EXPECT_TRUE(profile.EndUpdate());  // an unmatched end is harmless
}

TEST(ProfileFile, RefusesValuesAndNamesThatWouldBreakTheFile) {
  ScratchFolder dir;
  const std::string path = dir.File("t.ini");
  WriteFile(path, "[S]\na=1\n");
  ProfileFile profile(path);
  struct Case { const char* section; const char* key; std::string value; };
  const Case cases[] = {
      {"S", "a", "two\nlines"}, {"S", "a", "cr\rhere"}, {"S", "a", std::string("nul\0x", 5)},
      {"S", "k=v", "1"},        {"S", "[x", "1"},       {"S]", "a", "1"},
      {"", "a", "1"},           {"S", " ", "1"},        {"S", ";c", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(profile.WriteString(c.section, c.key, c.value)) << c.section << "/" << c.key;
  }
  EXPECT_EQ(profile.GetInt("S", "a", 0), 1);
  EXPECT_EQ(ReadFile(path), "[S]\na=1\n");
}

TEST(ProfileFile, ASaveInterruptedBeforeTheRenameLeavesTheOldFileWhole) {
  ScratchFolder dir;
  const std::string path = dir.File("t.ini");
  WriteFile(path, kHandWritten);
  ProfileFile profile(path);
  std::string tempSeen;
  profile.SetBeforeReplaceHook([&](const std::string& temp) {
    tempSeen = temp;
    return false;  // the process dies here
  });
  EXPECT_FALSE(profile.WriteInt("Window", "Left", 999));
  EXPECT_EQ(ReadFile(path), kHandWritten);
  // The new content was complete on disk beside it, under another name.
  ASSERT_FALSE(tempSeen.empty());
  EXPECT_EQ(std::filesystem::path(tempSeen).parent_path(), std::filesystem::path(path).parent_path());
  EXPECT_NE(ReadFile(tempSeen).find("LEFT=999"), std::string::npos);

  profile.SetBeforeReplaceHook(nullptr);
  EXPECT_TRUE(profile.WriteInt("Window", "Top", 1));
  ProfileFile reread(path);
  EXPECT_EQ(reread.GetInt("Window", "Left", 0), 999);
  EXPECT_EQ(reread.GetInt("Window", "Top", 0), 1);
}

// The disk fills up while the new file is written: nothing of the old file may go.
TEST(ProfileFile, AFailedWriteLeavesTheOldFileAndNoTemporaryAndSaysSoOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file size limit a test can set to make a write fail";
#else
  ScratchFolder dir;
  const std::string path = dir.File("t.ini");
  WriteFile(path, kHandWritten);
  RecordingMessageBox messages{testing::Boxes::Expected};
  ProfileFile profile(path, &messages);

  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool first = profile.WriteString("Big", "Value", std::string(4096, 'x'));
  const bool second = profile.WriteString("Big", "Other", "y");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(ReadFile(path), kHandWritten);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].caption, "TAVRO");
  EXPECT_NE(messages.messages[0].text.find(path), std::string::npos);

  // Room again: the values kept in memory reach the file.
  EXPECT_TRUE(profile.WriteString("Big", "Third", "z"));
  ProfileFile reread(path);
  EXPECT_EQ(reread.GetString("Big", "Value", "").size(), 4096u);
  EXPECT_EQ(reread.GetString("Window", "Left", ""), "120");
#endif
}

struct UnusableCase {
  const char* name;
  std::string content;
  bool makeFolder;
  bool dropPermissions;
  ProfileFile::LoadState state;
};

void ExpectUnusableFileLeftAlone(const UnusableCase& c) {
  SCOPED_TRACE(c.name);
  ScratchFolder dir;
  const std::string path = dir.File("t.ini");
  if (c.makeFolder) {
    std::filesystem::create_directory(path);
  } else {
    WriteFile(path, c.content);
    if (c.dropPermissions) std::filesystem::permissions(path, std::filesystem::perms::none);
  }
  RecordingMessageBox messages{testing::Boxes::Expected};
  {
    ProfileFile profile(path, &messages);
    EXPECT_EQ(profile.State(), c.state);
    EXPECT_EQ(profile.GetInt("Window", "Left", 77), 77);
    EXPECT_FALSE(profile.WriteInt("Window", "Left", 1));
    EXPECT_EQ(profile.GetInt("Window", "Left", 77), 1);  // the run goes on with its own values
    profile.BeginUpdate();
    profile.WriteInt("Window", "Top", 2);
    EXPECT_FALSE(profile.EndUpdate());
  }
  EXPECT_EQ(messages.messages.size(), 1u);
  if (!c.makeFolder) {
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(ReadFile(path), c.content);
  }
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1);
}

// Files that exist but are not usable settings give defaults, one message, and are never written.
TEST(ProfileFile, AnUnusableFileGivesDefaultsAndIsNeverWritten) {
  std::string binary("[Window]\nLeft=5\n\0\x01\x02\xff", 20);
  std::string huge = "[Window]\nLeft=5\n" + std::string(3 * 1024 * 1024, 'a');
  const UnusableCase cases[] = {
      {"binary", binary, false, false, ProfileFile::LoadState::NotText},
      {"several megabytes", huge, false, false, ProfileFile::LoadState::NotText},
      {"a folder", "", true, false, ProfileFile::LoadState::Unreadable},
  };
  for (const UnusableCase& c : cases) ExpectUnusableFileLeftAlone(c);
}

TEST(ProfileFile, AFileWithoutReadPermissionGivesDefaultsAndIsNeverWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows cannot take read access away from the file's own user with mode bits";
#else
  if (testing::RunningAsRoot()) GTEST_SKIP() << "root reads a file without read permission";
  ExpectUnusableFileLeftAlone(
      {"no read permission", "[Window]\nLeft=5\n", false, true, ProfileFile::LoadState::Unreadable});
#endif
}

void ExpectOneMessageForAnUnwritableFolder(const std::string& path) {
  RecordingMessageBox messages{testing::Boxes::Expected};
  ProfileFile profile(path, &messages);
  EXPECT_EQ(profile.GetInt("Window", "Left", 7), 7);
  EXPECT_FALSE(profile.WriteInt("Window", "Left", 1));
  EXPECT_FALSE(profile.WriteInt("Window", "Top", 1));
  EXPECT_EQ(messages.messages.size(), 1u);
  EXPECT_FALSE(profile.LastError().empty());
}

TEST(ProfileFile, AFolderThatCannotBeWrittenGivesOneMessage) {
  ScratchFolder dir;
  WriteFile(dir.File("plain"), "x");
  struct Case { const char* name; std::string path; };
  const Case cases[] = {
      {"below a regular file", dir.File("plain") + "/t.ini"},
      {"missing folder", dir.File("absent") + "/t.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOneMessageForAnUnwritableFolder(c.path);
  }
}

TEST(ProfileFile, AReadOnlyFolderGivesOneMessage) {
#ifdef _WIN32
  GTEST_SKIP() << "a read-only attribute on a Windows folder does not stop files being made in it";
#else
  if (testing::RunningAsRoot()) GTEST_SKIP() << "root writes into a read-only folder";
  ScratchFolder dir;
  std::filesystem::create_directory(dir.File("ro"));
  ::chmod(dir.File("ro").c_str(), 0555);
  ExpectOneMessageForAnUnwritableFolder(dir.File("ro") + "/t.ini");
#endif
}

TEST(ProfileFile, SavingThroughASymbolicLinkReplacesTheFileItPointsTo) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need administrator rights on Windows";
#else
  ScratchFolder dir;
  WriteFile(dir.File("real.ini"), "[S]\na=1\n");
  std::filesystem::create_symlink(dir.File("real.ini"), dir.File("link.ini"));
  ProfileFile profile(dir.File("link.ini"));
  ASSERT_TRUE(profile.WriteInt("S", "a", 2));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ini")));
  EXPECT_EQ(ReadFile(dir.File("real.ini")), "[S]\na=2\n");
#endif
}

// A link whose target does not exist yet (settings kept in a folder of their own, say) is
// written through: the target is made, and the link stays a link.
TEST(ProfileFile, SavingThroughADanglingSymbolicLinkCreatesItsTarget) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need administrator rights on Windows";
#else
  ScratchFolder dir;
  std::filesystem::create_directory(dir.File("store"));
  struct Case {
    const char* name;
    std::string linkTarget;  // as stored in the link
    std::string created;
  };
  const Case cases[] = {
      {"absolute", dir.File("store/abs.ini"), dir.File("store/abs.ini")},
      {"relative to the link's folder", "store/rel.ini", dir.File("store/rel.ini")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = dir.File(std::string("link-") + c.name);
    std::filesystem::create_symlink(c.linkTarget, link);
    {
      ProfileFile profile(link);
      EXPECT_EQ(profile.State(), ProfileFile::LoadState::Missing);
      ASSERT_TRUE(profile.WriteInt("S", "a", 2));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(c.created), "[S]\na=2\n");
    EXPECT_EQ(ProfileFile(link).GetInt("S", "a", 0), 2);
  }
#endif
}

// Windows Notepad saves UTF-8 with a byte-order mark. The first section must still be found,
// and a save must neither add a second copy of it nor drop the mark.
TEST(ProfileFile, AByteOrderMarkIsSkippedWhenReadingAndKeptWhenWriting) {
  ScratchFolder dir;
  const std::string path = dir.File("t.ini");
  const std::string bom = "\xEF\xBB\xBF";
  WriteFile(path, bom + "[Window]\r\nLeft=5\r\n[S]\r\na=1\r\n");
  {
    ProfileFile profile(path);
    EXPECT_EQ(profile.GetInt("Window", "Left", 0), 5);
    ASSERT_TRUE(profile.WriteInt("Window", "Left", 6));
    ASSERT_TRUE(profile.WriteInt("Window", "Top", 7));
  }
  EXPECT_EQ(ReadFile(path), bom + "[Window]\r\nLeft=6\r\nTop=7\r\n[S]\r\na=1\r\n");

  WriteFile(path, "[Window]\nLeft=5\n");  // no mark: none is added
  ProfileFile plain(path);
  ASSERT_TRUE(plain.WriteInt("Window", "Left", 6));
  EXPECT_EQ(ReadFile(path), "[Window]\nLeft=6\n");
}

// Saves killed between writing the temporary file and renaming it leave the temporary behind;
// the next start or save clears this file's leftovers and nothing else.
TEST(ProfileFile, TemporariesOfKilledSavesAreRemovedAtTheNextStartOrSave) {
  ScratchFolder dir;
  const std::string path = dir.File("t.ini");
  WriteFile(path, "[S]\na=1\n");
  auto killedSaves = [&](int count) {
    ProfileFile profile(path);
    profile.SetBeforeReplaceHook([](const std::string&) { return false; });  // dies before the rename
    for (int i = 0; i < count; ++i) EXPECT_FALSE(profile.WriteInt("S", "a", 100 + i));
  };
  auto leftovers = [&] {
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
      if (e.path().filename().string().rfind("t.ini.tmp-", 0) == 0) ++count;
    }
    return count;
  };
  // Names that are not this file's temporaries, or not plain files of ours, stay.
  const std::string others[] = {"t.ini.tmp-1234567", "t.ini.tmp-12345", "u.ini.tmp-ABCDEF", "t.ini.bak"};
  for (const std::string& name : others) WriteFile(dir.File(name), "x");
  std::filesystem::create_directory(dir.File("t.ini.tmp-DIR123"));
#ifndef _WIN32  // symbolic links need administrator rights on Windows
  std::filesystem::create_symlink(dir.File("t.ini.bak"), dir.File("t.ini.tmp-LNK123"));
#endif
  const int foreign = leftovers();

  killedSaves(1);
  EXPECT_EQ(leftovers(), foreign + 1);
  killedSaves(3);  // its start already cleared the one before; each killed save clears the last
  EXPECT_EQ(leftovers(), foreign + 1);
  {
    ProfileFile restarted(path);  // a start clears them
    EXPECT_EQ(leftovers(), foreign);
    EXPECT_EQ(restarted.GetInt("S", "a", 0), 1);
  }
  killedSaves(2);
  ProfileFile saving(path);
  WriteFile(dir.File("t.ini.tmp-Zz9Zz9"), "left by a save killed meanwhile");
  ASSERT_TRUE(saving.WriteInt("S", "a", 2));  // a save clears them
  EXPECT_EQ(leftovers(), foreign);
  EXPECT_EQ(ReadFile(path), "[S]\na=2\n");
  for (const std::string& name : others) EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("t.ini.tmp-DIR123")));
#ifndef _WIN32
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("t.ini.tmp-LNK123")));
#endif
}

TEST(ProfileFile, ASaveKeepsTheFilesPermissions) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no mode bits";
#else
  ScratchFolder dir;
  const std::string path = dir.File("t.ini");
  WriteFile(path, "[S]\na=1\n");
  ::chmod(path.c_str(), 0640);
  ProfileFile profile(path);
  ASSERT_TRUE(profile.WriteInt("S", "a", 2));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
#endif
}

// As a Japanese Windows tool leaves the file: code page 932, where the second byte of "ソ" is a
// backslash and half-width katakana are single bytes above 0x80.
TEST(ProfileFile, AShiftJisFileIsReadAsCodePage932AndWrittenBackInIt) {
  ScratchFolder dir;
  const std::string path = dir.File("t.ini");
  const std::string comment = "; \x83\x6E\x83\x80\x83\x8D\x83\x4F\x82\xCC\x90\xDD\x92\xE8";  // ; ハムログの設定
  const std::string folder = "C:\\\x83\x5C\x83\x74\x83\x67\\HAMLOG\\";                       // C:\ソフト\HAMLOG\ .
  const std::string label = "\xCC\xAB\xD9\xC0\xDE";                                        // ﾌｫﾙﾀﾞ
  WriteFile(path, comment + "\r\n[Hamlog]\r\nFolder=" + folder + "\r\nNote=" + label + "\r\nUse=1\r\n");
  {
    ProfileFile profile(path);
    EXPECT_EQ(profile.FileEncoding(), ProfileFile::Encoding::Cp932);
    EXPECT_EQ(profile.GetString("Hamlog", "Folder", ""), "C:\\ソフト\\HAMLOG\\");
    EXPECT_EQ(profile.GetString("Hamlog", "Note", ""), "ﾌｫﾙﾀﾞ");
    EXPECT_EQ(profile.GetInt("Hamlog", "Use", 0), 1);
    ASSERT_TRUE(profile.WriteString("Hamlog", "Folder", "D:\\ハムログ\\"));
    ASSERT_TRUE(profile.WriteInt("Hamlog", "Use", 0));
    // No code page 932 bytes stand for it: refused, not saved as something else.
    EXPECT_FALSE(profile.WriteString("Hamlog", "Note", "\xF0\x9F\x93\xBB"));
    EXPECT_EQ(profile.GetString("Hamlog", "Note", ""), "ﾌｫﾙﾀﾞ");
  }
  EXPECT_EQ(ReadFile(path), comment + "\r\n[Hamlog]\r\nFolder=D:\\\x83\x6E\x83\x80\x83\x8D\x83\x4F\\\r\nNote=" + label +
                                "\r\nUse=0\r\n");

  // Bytes that are neither UTF-8 nor code page 932 are kept as they were, as before.
  WriteFile(path, "[Hamlog]\nFolder=C:\\ハムログ\\\nOdd=\xFF\xFE\n");
  {
    ProfileFile bytes(path);
    EXPECT_EQ(bytes.FileEncoding(), ProfileFile::Encoding::Bytes);
    EXPECT_EQ(bytes.GetString("Hamlog", "Folder", ""), "C:\\ハムログ\\");
    EXPECT_EQ(bytes.GetString("Hamlog", "Odd", ""), "\xFF\xFE");
    ASSERT_TRUE(bytes.WriteString("Hamlog", "Use", "1"));
  }
  EXPECT_EQ(ReadFile(path), "[Hamlog]\nFolder=C:\\ハムログ\\\nOdd=\xFF\xFE\nUse=1\n");

  // UTF-8 stays UTF-8: a value that is not is refused, as it would make the file read otherwise.
  WriteFile(path, "[Hamlog]\nFolder=C:\\ハムログ\\\n");
  ProfileFile utf8(path);
  EXPECT_EQ(utf8.FileEncoding(), ProfileFile::Encoding::Utf8);
  EXPECT_FALSE(utf8.WriteString("Hamlog", "Note", "\x82\xA0"));
  ASSERT_TRUE(utf8.WriteString("Hamlog", "Folder", "D:\\ログ\\"));
  EXPECT_EQ(ReadFile(path), "[Hamlog]\nFolder=D:\\ログ\\\n");
}

// Code page 932 bytes can read as UTF-8 too (half-width katakana pairs do). Once the lines that
// told the file apart are rewritten, the file is saved in UTF-8, so it reads back as it was held.
TEST(ProfileFile, ACodePage932FileThatWouldReadBackAsUtf8IsSavedInUtf8) {
  ScratchFolder dir;
  const std::string path = dir.File("t.ini");
  WriteFile(path, "[S]\nk=\x82\xA0\nn=\xC3\xA9\n");  // あ, then ﾃｩ (also UTF-8 for é)
  {
    ProfileFile profile(path);
    ASSERT_EQ(profile.FileEncoding(), ProfileFile::Encoding::Cp932);
    EXPECT_EQ(profile.GetString("S", "n", ""), "ﾃｩ");
    ASSERT_TRUE(profile.WriteString("S", "k", "x"));
    EXPECT_EQ(profile.FileEncoding(), ProfileFile::Encoding::Utf8);
  }
  const ProfileFile again(path);
  EXPECT_EQ(again.GetString("S", "n", ""), "ﾃｩ");
  EXPECT_EQ(ReadFile(path), "[S]\nk=x\nn=ﾃｩ\n");
}

}  // namespace
}  // namespace tavro
