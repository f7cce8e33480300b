/*
 * Checks that the extendedInterface flag can be written back into an existing id.ini without
 * disturbing the rest of the file. The table test compares the result byte for byte, then reads it
 * again with the general reader and compares other settings through OtherSettings. Further tests
 * cover refused and failed writes, where the old bytes must survive and the record must keep its
 * values. The last test goes through the IniOptions constructor, which finds the folder by way of
 * the host session and reports the outcome through WrittenBack.
 */
#include "container/ini_write_back.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "host/session/session.h"
#include "settings_files.h"

namespace {

using qdx_test::SettingsFolder;

IniOptions General(const SettingsFolder& folder) {
  IniOptions o(0u);
  ReadIniOptionsIn(o, folder.Folder());
  return o;
}

// Every setting the general reader gives, apart from the flag itself.
std::string OtherSettings(const IniOptions& o) {
  // Joins the values into one string so that two reads can be compared at once. extendedInterface
  // is left out because it is what the write changes. The commas keep values such as 1,12 apart
  // from 11,2.
  std::string s;
  for (const int v : {int(o.SilentMode), int(o.CreateCoordFile), int(o.DeleteXMLTags), o.CreateLogFileWhileImport,
                      int(o.HideNonCriticalMessages), o.LanguageTextStyle, int(o.CreateColorName), o.IgnoreVScale,
                      o.IgnoreHScale, o.m_SaveAtFirst, o.m_SaveAtLast, int(o.DeactivateKeepLines),
                      int(o.AcceptAllTrackChanges), int(o.SkipHiddenConditionalText), o.m_Spelling[0],
                      o.m_Spelling[4]}) {
    s += std::to_string(v) + ",";
  }
  return s + o.Color1.GetPlatformString() + "," + o.Color2.GetPlatformString();
}

const char kHead[] = "[ID]\nRecomposeAllStories=0\nSetUniqueID=1\n";
const char kTail[] = "[Color]\nColor1=Blue\n[Spelling]\nNLD=4\n";

TEST(IniWriteBack, ReplacesOnlyTheValueOfExtendedInterface) {
  const struct {
    const char* what;
    std::string before;
    bool value;
    std::string after;
  } cases[] = {
      {"the usual file", "[Options]\nextendedInterface=0\nSilentMode=0\n", true,
       "[Options]\nextendedInterface=1\nSilentMode=0\n"},
      // The old write-back changed whatever key came first: SilentMode became 1.
      {"not the first key", "[Options]\nSilentMode=0\nCreateCoordFile=1\nextendedInterface=0\n", true,
       "[Options]\nSilentMode=0\nCreateCoordFile=1\nextendedInterface=1\n"},
      // It wrote over the space only: "01", still on.
      {"a space after =", "[Options]\nextendedInterface= 1\nSilentMode=1\n", false,
       "[Options]\nextendedInterface=0\nSilentMode=1\n"},
      // It wrote over the line end and merged the next key into the value.
      {"an empty value", "[Options]\nextendedInterface=\nSilentMode=1\n", true,
       "[Options]\nextendedInterface=1\nSilentMode=1\n"},
      {"a long value", "[Options]\nextendedInterface=" + std::string(600, '1') + "\nSilentMode=1\n", false,
       "[Options]\nextendedInterface=0\nSilentMode=1\n"},
      {"a value and a tab", "[Options]\nextendedInterface=1 \tnote\n", false, "[Options]\nextendedInterface=0\tnote\n"},
      {"CR LF", "[Options]\r\nextendedInterface=1\r\nSilentMode=1\r\n", false,
       "[Options]\r\nextendedInterface=0\r\nSilentMode=1\r\n"},
      {"key at the end without value", "[Options]\nSilentMode=1\nextendedInterface=", true,
       "[Options]\nSilentMode=1\nextendedInterface=1"},
      {"every occurrence the reader takes", "[Options]\nextendedInterface=1\nextendedInterface=1\n", false,
       "[Options]\nextendedInterface=0\nextendedInterface=0\n"},
      {"absent: added first", "[Options]\nSilentMode=1\n", true, "[Options]\nextendedInterface=1\nSilentMode=1\n"},
      {"absent, CR LF", "[Options]\r\nSilentMode=1\r\n", false, "[Options]\r\nextendedInterface=0\r\nSilentMode=1\r\n"},
      {"absent, header at the end", "[Options]", true, "[Options]\nextendedInterface=1"},
      {"beyond the lines read: added first",
       "[Options]\na=1\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1\nh=1\ni=1\nj=1\nk=1\nl=1\nm=1\nn=1\nextendedInterface=0\n", true,
       "[Options]\nextendedInterface=1\na=1\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1\nh=1\ni=1\nj=1\nk=1\nl=1\nm=1\nn=1\n"
       "extendedInterface=0\n"},
      {"byte-order mark", "\xEF\xBB\xBF[Options]\nextendedInterface=0\n", true,
       "\xEF\xBB\xBF[Options]\nextendedInterface=1\n"},
      {"only the first [Options]", "[Options]\nSilentMode=1\n[Options]\nextendedInterface=0\n", true,
       "[Options]\nextendedInterface=1\nSilentMode=1\n[Options]\nextendedInterface=0\n"},
  };
  for (const auto& c : cases) {
    for (const bool framed : {false, true}) {
      SettingsFolder folder;
      const std::string before = framed ? kHead + c.before + "\n" + kTail : c.before;
      const std::string after = framed ? kHead + c.after + "\n" + kTail : c.after;
      // Cases that do not end in a line feed test the very end of the file. With kTail behind them
      // they would no longer do so, so they run unframed only.
      if (framed && c.before.back() != '\n') continue;
      folder.Put("id.ini", before);
      // Taken before the write. In the case with 15 key lines, the added flag pushes n=1 out of
      // the 14 lines read; that is allowed, because the reader has no setting called n and this
      // string stays the same.
      const std::string others = OtherSettings(General(folder));

      IniOptions record(0u);
      ASSERT_TRUE(WriteExtendedInterfaceIn(record, folder.Folder(), c.value)) << c.what;
      EXPECT_EQ(folder.Get("id.ini"), after) << c.what;
      EXPECT_EQ(record.extendedInterface, c.value) << c.what;
      EXPECT_TRUE(record.m_OptionsRead) << c.what;
      const IniOptions reread = General(folder);
      EXPECT_EQ(reread.extendedInterface, c.value) << c.what;
      EXPECT_EQ(OtherSettings(reread), others) << c.what;
      // One entry means id.ini alone. The folder is new for each pass, so nothing from an earlier
      // case can be counted.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Folder()),
                              std::filesystem::directory_iterator()),
                1)
          << c.what << ": a temporary file was left";
    }
  }
}

TEST(IniWriteBack, SwitchesBackAndForth) {
  SettingsFolder folder;
  const std::string original = std::string(kHead) + "[Options]\r\nextendedInterface=0\r\nSilentMode=1\r\n" + kTail;
  folder.Put("id.ini", original);
  IniOptions record(0u);
  // The repeated true covers a write that changes nothing. The last value is false, as in the
  // original, so the file must return to exactly the same bytes, its mix of LF and CR LF included.
  for (const bool value : {true, true, false, true, false}) {
    ASSERT_TRUE(WriteExtendedInterfaceIn(record, folder.Folder(), value));
    EXPECT_EQ(General(folder).extendedInterface, value);
  }
  EXPECT_EQ(folder.Get("id.ini"), original);
}

TEST(IniWriteBack, NothingToWriteIntoIsReported) {
  SettingsFolder folder;
  IniOptions record(0u);
  EXPECT_FALSE(WriteExtendedInterfaceIn(record, folder.Folder(), true));  // no file
  EXPECT_FALSE(std::filesystem::exists(folder.Folder() + "id.ini"));
  EXPECT_FALSE(WriteExtendedInterfaceIn(record, "", true));  // no folder

  // Section names are case-sensitive, so "[options]" does not count as [Options]. No section is
  // created to hold the flag: the write is refused and the bytes stay.
  const std::string noOptions = std::string(kHead) + kTail + "[options]\nextendedInterface=0\n";
  folder.Put("id.ini", noOptions);
  EXPECT_FALSE(WriteExtendedInterfaceIn(record, folder.Folder(), true));
  EXPECT_EQ(folder.Get("id.ini"), noOptions);
  EXPECT_FALSE(record.extendedInterface);
  EXPECT_FALSE(record.m_OptionsRead);

  std::filesystem::remove(folder.Folder() + "id.ini");
  std::filesystem::create_directory(folder.Folder() + "id.ini");
  EXPECT_FALSE(WriteExtendedInterfaceIn(record, folder.Folder(), true));
}

// The reader takes 14 key lines after [Options]. Adding the flag as a new
// line must not push a setting out of that window: then nothing is written.
TEST(IniWriteBack, ASettingThatWouldLeaveTheReadLinesStopsTheWrite) {
  std::string fourteen = "[Options]\n";
  for (const char* key : {"SilentMode", "CreateCoordFile", "DeleteXMLTags", "HideNonCriticalMessages",
                          "CreateColorName", "DeactivateKeepLines", "AcceptAllTrackChanges", "a", "b", "c", "d",
                          "e", "f"}) {
    fourteen += std::string(key) + "=1\n";
  }
  // Thirteen keys plus this one fill the 14 lines. An added flag line would make this the 15th,
  // and SkipHiddenConditionalText would fall back to its default, false.
  fourteen += "SkipHiddenConditionalText=1\n";
  for (const bool framed : {false, true}) {
    SCOPED_TRACE(framed ? "framed" : "alone");
    SettingsFolder folder;
    const std::string before = framed ? kHead + fourteen + "\n" + kTail : fourteen;
    folder.Put("id.ini", before);
    ASSERT_TRUE(General(folder).SkipHiddenConditionalText);
    const std::string others = OtherSettings(General(folder));
    IniOptions record(0u);
    EXPECT_FALSE(WriteExtendedInterfaceIn(record, folder.Folder(), true));
    EXPECT_FALSE(record.extendedInterface);
    EXPECT_FALSE(record.m_OptionsRead);
    EXPECT_EQ(folder.Get("id.ini"), before);
    EXPECT_EQ(OtherSettings(General(folder)), others);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Folder()),
                            std::filesystem::directory_iterator()),
              1);
  }
  // With one line to spare the flag is added and every setting stays.
  SettingsFolder folder;
  const std::string thirteen = "[Options]\nSilentMode=1\n" + std::string("x=1\n") + "x=1\nx=1\nx=1\nx=1\nx=1\nx=1\n" +
                               "x=1\nx=1\nx=1\nx=1\nSkipHiddenConditionalText=1\n";
  folder.Put("id.ini", thirteen);
  IniOptions record(0u);
  ASSERT_TRUE(WriteExtendedInterfaceIn(record, folder.Folder(), true));
  const IniOptions reread = General(folder);
  EXPECT_TRUE(reread.extendedInterface);
  EXPECT_TRUE(reread.SilentMode);
  EXPECT_TRUE(reread.SkipHiddenConditionalText);
}

// A write that fails (here: the file-size limit, which holds for root too)
// is reported and leaves the old file and no temporary file behind.
TEST(IniWriteBack, FailedWriteKeepsTheOldFile) {
  SettingsFolder folder;
  // 4031 bytes in all, well over the 1000-byte limit set below, so a full copy cannot be written.
  const std::string original = "[Options]\nextendedInterface=0\n" + std::string(4000, ';') + "\n";
  folder.Put("id.ini", original);

  rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the limit raises SIGXFSZ, whose default action ends the process. With the signal
  // ignored, the write call fails with an error instead, and the test can go on.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered. An unprivileged process may raise it again up to the hard
  // limit, and restoring it after the write depends on that.
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  IniOptions record(0u);
  // The result is kept and checked once the limit and the handler are back. The limit holds for
  // the whole process, so other file output, such as a test log, could fail under it.
  const bool written = WriteExtendedInterfaceIn(record, folder.Folder(), true);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_FALSE(record.extendedInterface);
  EXPECT_EQ(folder.Get("id.ini"), original);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Folder()), std::filesystem::directory_iterator()),
            1);
}

TEST(IniWriteBack, KeepsTheFileMode) {
  SettingsFolder folder;
  const std::string path = folder.Put("id.ini", "[Options]\nextendedInterface=0\n");
  // 0640 differs from the 0644 or 0600 that a newly created file often gets, so a write that puts
  // a new file in place has to carry the old mode over.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  IniOptions record(0u);
  ASSERT_TRUE(WriteExtendedInterfaceIn(record, folder.Folder(), true));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(IniWriteBack, ConstructorWritesBesideTheExportPlugin) {
  {
    // No session exists yet, so no folder can be found. A constructor has no return value, so
    // WrittenBack tells of the failure, and extendedInterface stays false although true was asked
    // for.
    const IniOptions noHost(true, true);
    EXPECT_FALSE(noHost.WrittenBack());
    EXPECT_FALSE(noHost.extendedInterface);
  }
  host::Session session;
  SettingsFolder first;
  SettingsFolder second;
  first.Put("id.ini", "[Options]\nextendedInterface=0\n");
  second.Put("id.ini", "[Options]\nextendedInterface=0\n");
  // At first only ID + 1 is known, so its folder is written. Once kSettingsPluginID itself is
  // registered, its folder takes precedence: first's file held 0 until then, so its change to 1
  // shows which one was used.
  session.SetPluginFile(PluginID(kSettingsPluginID + 1), IDFile(second.Folder() + "Dexport.pln"));
  const IniOptions viaSecond(true, false);
  EXPECT_TRUE(viaSecond.WrittenBack());
  EXPECT_TRUE(viaSecond.extendedInterface);
  EXPECT_TRUE(viaSecond.m_OptionsRead);
  EXPECT_EQ(second.Get("id.ini"), "[Options]\nextendedInterface=1\n");

  session.SetPluginFile(PluginID(kSettingsPluginID), IDFile(first.Folder() + "Dexport.pln"));
  const IniOptions viaFirst(true, true);
  EXPECT_TRUE(viaFirst.WrittenBack());
  EXPECT_EQ(first.Get("id.ini"), "[Options]\nextendedInterface=1\n");
  // A default-constructed record reads the file anew, so this checks what reached the disk and not
  // what the writing record holds.
  EXPECT_TRUE(IniOptions().extendedInterface);
  const IniOptions off(false, true);
  EXPECT_TRUE(off.WrittenBack());
  EXPECT_FALSE(IniOptions().extendedInterface);
}

}  // namespace
