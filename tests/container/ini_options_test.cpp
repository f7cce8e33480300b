/*
 * Tests how settings are read from id.ini into an IniOptions record by two readers. Loaded runs
 * the context reader, which wants [ID] as the first section and fills the [ID] flags as well as
 * the general settings. General runs the general reader, which leaves [ID] alone but also sets
 * extendedInterface and m_OptionsRead. Both start from a record built with ID 0, so any value that
 * differs from the defaults came from the file under test. The fixture near the end registers
 * plug-in paths with a host session and checks which folder the constructors then read.
 */
#include "container/ini_options.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "container/plugin_folder.h"
#include "host/session/session.h"
#include "settings_files.h"

namespace {

using qdx_test::SettingsFolder;

// Kept well apart from kSettingsPluginID because a lookup also tries ID + 1: if the two pairs
// shared an ID, one context could find the other's folder.
constexpr std::uint32_t kImportPluginID = kSettingsPluginID + 0x64;

// Every key of every section, none at its default.
const char kFullIni[] =
    "[ID]\n"
    "RecomposeAllStories=0\n"
    "AutomaticResizeOfFrames=1\n"
    "SetFontNotAvailable=0\n"
    "SetUniqueID=1\n"
    "[Options]\n"
    "extendedInterface=1\n"
    "SilentMode=1\n"
    "CreateCoordFile=1\n"
    "DeleteXMLTags=1\n"
    "CreateLogFileWhileImport=2\n"
    "HideNonCriticalMessages=0\n"
    "LanguageTextStyle=4\n"
    "CreateColorName=1\n"
    "IgnoreVScale=5\n"
    "IgnoreHScale=6\n"
    "SaveAt=3-7\n"
    "DeactivateKeepLines=1\n"
    "AcceptAllTrackChanges=1\n"
    "SkipHiddenConditionalText=1\n"
    "[Color]\n"
    "Color1= Light Blue \n"
    "Color2=Gr\xC3\xBCn\n"
    "[Spelling]\n"
    "NLD=10\n"
    "DEU=11\n"
    "PTG=12\n"
    "DES=13\n"
    "ENU=14\n";

void ExpectIdDefaults(const IniOptions& o) {
  EXPECT_TRUE(o.m_RecomposeAllStories);
  EXPECT_TRUE(o.m_SetNewAttr);
  EXPECT_FALSE(o.m_Resizing);
  EXPECT_TRUE(o.m_SetNotAvalFont);
  EXPECT_FALSE(o.m_SetUniqId);
}

void ExpectGeneralDefaults(const IniOptions& o) {
  EXPECT_FALSE(o.SilentMode);
  EXPECT_FALSE(o.CreateCoordFile);
  EXPECT_FALSE(o.DeleteXMLTags);
  EXPECT_EQ(o.CreateLogFileWhileImport, 0);
  EXPECT_TRUE(o.HideNonCriticalMessages);
  EXPECT_EQ(o.LanguageTextStyle, 1);
  EXPECT_TRUE(o.Color1.IsEmpty());
  EXPECT_TRUE(o.Color2.IsEmpty());
  EXPECT_FALSE(o.CreateColorName);
  EXPECT_EQ(o.IgnoreVScale, 0);
  EXPECT_EQ(o.IgnoreHScale, 0);
  // The order is NLD, DEU, PTG, DES, ENU, as in kFullIni, so NLD defaults to 1, DEU to 2 and ENU
  // to 0.
  EXPECT_EQ(o.m_Spelling, (std::array<std::int32_t, 5>{1, 2, 0, 1, 0}));
  EXPECT_TRUE(o.SaveAt.IsEmpty());
  // -1 means that no SaveAt was given. It differs from the 0 that a half without digits parses to,
  // as in "3-", which gives 3 and 0.
  EXPECT_EQ(o.m_SaveAtFirst, -1);
  EXPECT_EQ(o.m_SaveAtLast, -1);
  EXPECT_FALSE(o.DeactivateKeepLines);
  EXPECT_FALSE(o.AcceptAllTrackChanges);
  EXPECT_FALSE(o.SkipHiddenConditionalText);
  EXPECT_FALSE(o.m_OptionsRead);
  EXPECT_FALSE(o.extendedInterface);
}

void ExpectGeneralFromFullIni(const IniOptions& o) {
  EXPECT_TRUE(o.SilentMode);
  EXPECT_TRUE(o.CreateCoordFile);
  EXPECT_TRUE(o.DeleteXMLTags);
  EXPECT_EQ(o.CreateLogFileWhileImport, 2);
  EXPECT_FALSE(o.HideNonCriticalMessages);
  EXPECT_EQ(o.LanguageTextStyle, 4);
  EXPECT_EQ(o.Color1, PMString(" Light Blue "));  // the value as it stands
  EXPECT_EQ(o.Color2, PMString(u"Gr\u00fcn"));    // UTF-8
  EXPECT_TRUE(o.CreateColorName);
  EXPECT_EQ(o.IgnoreVScale, 5);
  EXPECT_EQ(o.IgnoreHScale, 6);
  EXPECT_EQ(o.m_Spelling, (std::array<std::int32_t, 5>{10, 11, 12, 13, 14}));
  EXPECT_EQ(o.SaveAt, PMString("3-7"));
  EXPECT_EQ(o.m_SaveAtFirst, 3);
  EXPECT_EQ(o.m_SaveAtLast, 7);
  EXPECT_TRUE(o.DeactivateKeepLines);
  EXPECT_TRUE(o.AcceptAllTrackChanges);
  EXPECT_TRUE(o.SkipHiddenConditionalText);
}

// ID 0 makes the constructor read nothing, so the record holds plain defaults before
// LoadConfigurationIn runs. The folder is passed directly, so no host session is needed.
IniOptions Loaded(const SettingsFolder& folder) {
  IniOptions o(0u);
  LoadConfigurationIn(o, folder.Folder());
  return o;
}

IniOptions General(const SettingsFolder& folder) {
  IniOptions o(0u);
  ReadIniOptionsIn(o, folder.Folder());
  return o;
}

TEST(IniOptions, DefaultsWithoutFiles) {
  const IniOptions none(0u);  // ID 0 reads nothing
  EXPECT_TRUE(none.m_FontMap.empty());
  ExpectIdDefaults(none);
  ExpectGeneralDefaults(none);
  const IniOptions noSession;  // no host: nothing found
  ExpectIdDefaults(noSession);
  ExpectGeneralDefaults(noSession);

  SettingsFolder empty;
  const IniOptions loaded = Loaded(empty);
  ExpectIdDefaults(loaded);
  ExpectGeneralDefaults(loaded);
  ExpectGeneralDefaults(General(empty));
  IniOptions refused(0u);
  LoadConfigurationIn(refused, "");  // an empty folder is not the current one
  ExpectGeneralDefaults(refused);
}

TEST(IniOptions, EverySectionAndKey) {
  SettingsFolder folder;
  folder.Put("id.ini", kFullIni);

  const IniOptions loaded = Loaded(folder);
  EXPECT_FALSE(loaded.m_RecomposeAllStories);
  EXPECT_TRUE(loaded.m_Resizing);
  EXPECT_FALSE(loaded.m_SetNotAvalFont);
  EXPECT_TRUE(loaded.m_SetUniqId);
  EXPECT_TRUE(loaded.m_SetNewAttr);
  ExpectGeneralFromFullIni(loaded);
  EXPECT_FALSE(loaded.extendedInterface);  // only the general reader takes it
  EXPECT_FALSE(loaded.m_OptionsRead);

  const IniOptions general = General(folder);
  ExpectIdDefaults(general);  // [ID] is not the general reader's
  ExpectGeneralFromFullIni(general);
  EXPECT_TRUE(general.extendedInterface);
  EXPECT_TRUE(general.m_OptionsRead);

  // CR LF line ends read the same, values without the CR.
  std::string crlf;
  // Each LF becomes CR LF. A CR left on a value would show in the text settings: Color1 would end
  // in a CR and no longer equal " Light Blue ".
  for (const char c : std::string(kFullIni)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  folder.Put("id.ini", crlf);
  ExpectGeneralFromFullIni(Loaded(folder));
  EXPECT_FALSE(Loaded(folder).m_RecomposeAllStories);
  EXPECT_TRUE(General(folder).extendedInterface);
}

TEST(IniOptions, IdMustBeTheFirstSection) {
  SettingsFolder folder;
  const std::string options = "[Options]\nSilentMode=1\n[ID]\nSetUniqueID=1\n";
  folder.Put("id.ini", options);
  const IniOptions loaded = Loaded(folder);
  ExpectIdDefaults(loaded);
  ExpectGeneralDefaults(loaded);  // nothing at all
  EXPECT_TRUE(General(folder).SilentMode);  // the general reader has no [ID] rule

  folder.Put("id.ini", "\n\t\n[ID]\nSetUniqueID=1\n[Options]\nSilentMode=1\n");  // blank lines may precede
  EXPECT_TRUE(Loaded(folder).m_SetUniqId);
  EXPECT_TRUE(Loaded(folder).SilentMode);
  folder.Put("id.ini", "  \n[ID]\nSetUniqueID=1\n[Options]\nSilentMode=1\n");  // spaces may not
  EXPECT_FALSE(Loaded(folder).m_SetUniqId);
  EXPECT_FALSE(Loaded(folder).SilentMode);
  folder.Put("id.ini", ";settings\n[ID]\nSetUniqueID=1\n");  // nor a comment
  EXPECT_FALSE(Loaded(folder).m_SetUniqId);
}

TEST(IniOptions, ByteOrderMarkDoesNotHideId) {
  SettingsFolder folder;
  // The mark puts three bytes in front of "[ID]". Taken as text, they would break the
  // first-section rule and the load would leave the defaults.
  folder.Put("id.ini", std::string("\xEF\xBB\xBF") + kFullIni);
  const IniOptions loaded = Loaded(folder);
  EXPECT_FALSE(loaded.m_RecomposeAllStories);
  EXPECT_TRUE(loaded.m_SetUniqId);
  ExpectGeneralFromFullIni(loaded);
}

TEST(IniOptions, ValuesAsAtoiReadsThem) {
  SettingsFolder folder;
  const struct {
    const char* line;
    bool silent;
    std::int32_t log;
  } cases[] = {
      {"SilentMode=2", true, 0},          {"SilentMode= 1", true, 0},
      {"SilentMode=yes", false, 0},       {"SilentMode=", false, 0},
      {"SilentMode = 1", true, 0},        {"CreateLogFileWhileImport=3", false, 3},
      {"CreateLogFileWhileImport=-1", false, -1},
      {"CreateLogFileWhileImport=99999999999", false, 2147483647},
      {"silentmode=1", false, 0},  // keys are case-sensitive
  };
  // Both fields are checked for each line, so a line must also leave the other setting at its
  // default. "SilentMode = 1" works because blanks are dropped from the key and the value " 1" is
  // read past its leading space. 99999999999 is held at 2147483647 instead of wrapping.
  for (const auto& c : cases) {
    folder.Put("id.ini", std::string("[Options]\n") + c.line + "\n");
    const IniOptions o = General(folder);
    EXPECT_EQ(o.SilentMode, c.silent) << c.line;
    EXPECT_EQ(o.CreateLogFileWhileImport, c.log) << c.line;
  }
}

TEST(IniOptions, FixedNumberOfLinesPerSection) {
  SettingsFolder folder;
  // 14 lines of [Options] are read; the 15th is not.
  std::string ini = "[Options]\n";
  // Thirteen fillers make IgnoreVScale the 14th key line and IgnoreHScale the 15th. Unknown keys
  // set nothing but still use up a line.
  for (int i = 0; i < 13; ++i) ini += "Unknown" + std::to_string(i) + "=1\n";
  folder.Put("id.ini", ini + "IgnoreVScale=7\nIgnoreHScale=8\n");
  EXPECT_EQ(General(folder).IgnoreVScale, 7);
  EXPECT_EQ(General(folder).IgnoreHScale, 0);

  // Three lines of [Options], then [Color]: the reads run into [Color]
  // without effect, and [Color] is still found from the start.
  folder.Put("id.ini", "[Options]\nSilentMode=1\nCreateCoordFile=1\nSaveAt=4\n[Color]\nColor1=red\nColor2=blue\n");
  // Keys run over line ends, so the fourth read yields the key "[Color]Color1", which matches
  // nothing in [Options].
  IniOptions o = General(folder);
  EXPECT_TRUE(o.SilentMode);
  EXPECT_EQ(o.Color1, PMString("red"));
  EXPECT_EQ(o.Color2, PMString("blue"));
  EXPECT_EQ(o.m_SaveAtFirst, 0);
  EXPECT_EQ(o.m_SaveAtLast, 4);

  // Sections in any order; [Color] takes 2 lines, [Spelling] 5, [ID] 5.
  folder.Put("id.ini",
             "[ID]\nX=1\nY=1\nZ=1\nW=1\nV=1\nSetUniqueID=1\n"
             "[Spelling]\nENU=9\n[Color]\nA=1\nB=1\nColor1=late\n[Options]\nDeleteXMLTags=1\n");
  // X, Y, Z, W and V use up the five lines of [ID], so SetUniqueID comes sixth; A and B use up the
  // two of [Color], so Color1 comes third. ENU is the first line of [Spelling] and is taken.
  o = Loaded(folder);
  EXPECT_FALSE(o.m_SetUniqId);
  EXPECT_EQ(o.m_Spelling[kSpellingENU], 9);
  EXPECT_TRUE(o.Color1.IsEmpty());
  EXPECT_TRUE(o.DeleteXMLTags);

  // [ID] stops at its first failed read; the other sections only skip a turn.
  folder.Put("id.ini", "[ID]\n" + std::string(600, 'k') + "=1\nSetUniqueID=1\n[Options]\n" + std::string(600, 'k') +
                           "=1\nX=1\nSilentMode=1\n");
  // A key holds at most 511 characters, so reading the 600 k's fails. In [ID] that ends the
  // reading before SetUniqueID; in [Options] it costs one of the 14 turns and SilentMode is still
  // reached.
  o = Loaded(folder);
  EXPECT_FALSE(o.m_SetUniqId);
  EXPECT_TRUE(o.SilentMode);
}

TEST(IniOptions, WithoutOptionsNeitherColorNorSpelling) {
  SettingsFolder folder;
  folder.Put("id.ini", "[ID]\nSetUniqueID=1\n[Color]\nColor1=red\n[Spelling]\nNLD=5\n");
  // [Color] and [Spelling] are read only from a file that also has [Options]. [ID] does not depend
  // on it, so SetUniqueID applies while NLD keeps its default 1 instead of 5.
  const IniOptions o = Loaded(folder);
  EXPECT_TRUE(o.m_SetUniqId);
  EXPECT_TRUE(o.Color1.IsEmpty());
  EXPECT_EQ(o.m_Spelling[kSpellingNLD], 1);
}

TEST(IniOptions, SaveAtRange) {
  const struct {
    const char* text;
    std::int32_t first;
    std::int32_t last;
  } cases[] = {
      {"", -1, -1}, {"3-7", 3, 7}, {"7", 0, 7}, {"3-", 3, 0}, {"-7", 0, 7}, {"-", 0, 0},
      {" 3 - 7", 3, 7}, {"3-7-9", 3, 7}, {"x", 0, 0},
  };
  for (const auto& c : cases) {
    IniOptions o(0u);
    // The text is split at the first dash and each part is read as atoi would: "3-7-9" gives 3,
    // then 7 from "7-9". Without a dash the number is the last one and the first is 0. Empty text
    // leaves -1 in both. The order is not checked, so "3-" yields 3 and 0.
    ParseSaveAt(o, PMString(c.text));
    EXPECT_EQ(o.m_SaveAtFirst, c.first) << c.text;
    EXPECT_EQ(o.m_SaveAtLast, c.last) << c.text;
  }
  IniOptions o(0u);
  // A new record already holds the defaults, so nines are put in first; otherwise a call that did
  // nothing would pass too.
  o.m_Spelling = {9, 9, 9, 9, 9};
  SetSpellingDefaults(o);
  EXPECT_EQ(o.m_Spelling, (std::array<std::int32_t, 5>{1, 2, 0, 1, 0}));
}

TEST(SettingsFilePath, ComposesInTheFolder) {
  // The dot in "plug.ins" belongs to the folder and must not be taken for the start of an
  // extension. In the lines below, an absent final slash is added and "plugins/" gains a leading
  // "./", while "../plugins/" stays as it is.
  EXPECT_EQ(SettingsFilePath("/opt/plug.ins/", "id", "ini"), "/opt/plug.ins/id.ini");
  EXPECT_EQ(SettingsFilePath("/opt/plugins", "idSpecFonts", "map"), "/opt/plugins/idSpecFonts.map");
  EXPECT_EQ(SettingsFilePath("/", "id", "ini"), "/id.ini");
  EXPECT_EQ(SettingsFilePath("plugins/", "id", "ini"), "./plugins/id.ini");
  EXPECT_EQ(SettingsFilePath("../plugins/", "id", "ini"), "../plugins/id.ini");
  // An empty folder gives an empty path, not "id.ini", which would name a file in the current
  // directory.
  EXPECT_EQ(SettingsFilePath("", "id", "ini"), "");
}

// The host knows the plug-ins by ID; files lie beside each one.
class SettingsBesidePlugins : public ::testing::Test {
 protected:
  // Hands over the path without creating plugin.pln, since the lookup needs just its folder.
  // Folder() ends in a slash, so the name can be appended directly.
  void Install(std::uint32_t id, const SettingsFolder& folder) {
    session_.SetPluginFile(PluginID(id), IDFile(folder.Folder() + "plugin.pln"));
  }
  host::Session session_;
  SettingsFolder first_;
  SettingsFolder second_;
};

TEST_F(SettingsBesidePlugins, FolderOfThePluginFile) {
  EXPECT_EQ(FindPluginFolder(7, 8), "");
  session_.SetPluginFile(PluginID(8), IDFile("/opt/x/Dimport.pln"));
  EXPECT_EQ(FindPluginFolder(7, 8), "/opt/x/");
  session_.SetPluginFile(PluginID(7), IDFile("/Dexport.pln"));
  EXPECT_EQ(FindPluginFolder(7, 8), "/");  // the root, not the current folder
  session_.SetPluginFile(PluginID(7), IDFile("Dexport.pln"));
  // ID 8 is still registered with /opt/x/, but 7 is known and decides the result, so the lookup
  // does not go on to 8.
  EXPECT_EQ(FindPluginFolder(7, 8), "");  // known but without a folder: nothing
}

TEST_F(SettingsBesidePlugins, GeneralSettingsBesideTheExportPlugin) {
  first_.Put("id.ini", "[Options]\nSilentMode=1\n");
  second_.Put("id.ini", "[Options]\nDeleteXMLTags=1\n");
  Install(kSettingsPluginID + 1, second_);
  IniOptions fallback;
  EXPECT_FALSE(fallback.SilentMode);
  EXPECT_TRUE(fallback.DeleteXMLTags);

  Install(kSettingsPluginID, first_);
  IniOptions preferred;
  EXPECT_TRUE(preferred.SilentMode);
  EXPECT_FALSE(preferred.DeleteXMLTags);

  // The first plug-in known decides the folder, even when its file is missing.
  std::filesystem::remove(first_.Folder() + "id.ini");
  IniOptions missing;
  EXPECT_FALSE(missing.DeleteXMLTags);
}

TEST_F(SettingsBesidePlugins, ContextSettingsBesideTheReadingPlugin) {
  first_.Put("id.ini", "[ID]\nSetUniqueID=1\n[Options]\nSilentMode=1\n");
  first_.Put("idSpecFonts.map", "[Arial]\nDefaultRegular=Regular\nDefaultBold=Bold\nDefaultItalic=I\nDefaultBoldItalic=BI\n");
  second_.Put("id.ini", "[ID]\nAutomaticResizeOfFrames=1\n");
  Install(kImportPluginID, first_);
  Install(kSettingsPluginID, second_);

  const IniOptions import(kImportPluginID);
  EXPECT_TRUE(import.m_SetUniqId);
  EXPECT_TRUE(import.SilentMode);
  // The single section [Arial] makes one entry. The map is read from the same folder as id.ini, so
  // the export context below, whose folder has no map, ends up with an empty one.
  EXPECT_EQ(import.m_FontMap.size(), 1u);
  EXPECT_FALSE(import.m_Resizing);

  const IniOptions exportContext(kSettingsPluginID);
  EXPECT_TRUE(exportContext.m_Resizing);
  EXPECT_TRUE(exportContext.m_FontMap.empty());

  const IniOptions viaNext(kImportPluginID - 1);  // unknown: the ID + 1 serves
  EXPECT_TRUE(viaNext.m_SetUniqId);
  const IniOptions unknown(0x1234u);
  ExpectIdDefaults(unknown);
  session_.SetPluginFile(PluginID(0), IDFile(first_.Folder() + "zero.pln"));
  session_.SetPluginFile(PluginID(1), IDFile(first_.Folder() + "one.pln"));
  // IDs 0 and 1 both lead to a folder whose id.ini has SetUniqueID=1, so the flag staying false
  // shows that ID 0 is refused even when files could be found.
  const IniOptions zero(0u);  // ID 0 reads nothing
  EXPECT_FALSE(zero.m_SetUniqId);
}

}  // namespace
