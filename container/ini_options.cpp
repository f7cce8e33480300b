/*
 * Fills a settings record from the two files in a plug-in's folder. The folder is looked up by
 * plug-in ID, SettingsFilePath composes the path, Open yields a file or null, and the reader that
 * receives the file closes it. The ini readers pull key and value texts through an IniInput and
 * pass them to the Apply functions, which store them in the record. A null file or an unknown key
 * changes no field, so the member initialisers act as the defaults.
 */
#include "container/ini_options.h"

#include <cstring>
#include <memory>

#include "container/font_map.h"
#include "container/ini_tokenizer.h"
#include "container/ini_write_back.h"
#include "container/plugin_folder.h"
#include "container/sh_file_name.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHolder = std::unique_ptr<std::FILE, FileCloser>;

// Lines read after each header; the reads run on into whatever follows.
constexpr int kIdReads = 5;
// One turn for each key ApplyOptionsKey knows, extendedInterface included. An unknown or repeated
// key uses up a turn as well, so a new option needs a higher count here or the last line of a full
// section goes unread.
constexpr int kOptionsReads = 14;
constexpr int kColorReads = 2;
constexpr int kSpellingReads = 5;

bool Is(const char* key, const char* name) { return std::strcmp(key, name) == 0; }
bool Flag(const std::string& value) { return IniNumber(value) != 0; }
PMString Text(const std::string& value) { return PMString::FromUtf8(value); }

void ApplyIdKey(IniOptions& o, const char* key, const std::string& value) {
  if (Is(key, "RecomposeAllStories")) {
    o.m_RecomposeAllStories = Flag(value);
  } else if (Is(key, "AutomaticResizeOfFrames")) {
    o.m_Resizing = Flag(value);
  } else if (Is(key, "SetFontNotAvailable")) {
    o.m_SetNotAvalFont = Flag(value);
  } else if (Is(key, "SetUniqueID")) {
    o.m_SetUniqId = Flag(value);
  }
}

// With withExtended false the key extendedInterface matches no branch and is ignored like an
// unknown one.
void ApplyOptionsKey(IniOptions& o, const char* key, const std::string& value, bool withExtended) {
  if (withExtended && Is(key, "extendedInterface")) {
    o.extendedInterface = Flag(value);
  } else if (Is(key, "SilentMode")) {
    o.SilentMode = Flag(value);
  } else if (Is(key, "CreateCoordFile")) {
    o.CreateCoordFile = Flag(value);
  } else if (Is(key, "DeleteXMLTags")) {
    o.DeleteXMLTags = Flag(value);
  } else if (Is(key, "CreateLogFileWhileImport")) {
    o.CreateLogFileWhileImport = IniNumber(value);
  } else if (Is(key, "HideNonCriticalMessages")) {
    o.HideNonCriticalMessages = Flag(value);
  } else if (Is(key, "LanguageTextStyle")) {
    o.LanguageTextStyle = IniNumber(value);
  } else if (Is(key, "CreateColorName")) {
    o.CreateColorName = Flag(value);
  } else if (Is(key, "IgnoreVScale")) {
    o.IgnoreVScale = IniNumber(value);
  } else if (Is(key, "IgnoreHScale")) {
    o.IgnoreHScale = IniNumber(value);
  } else if (Is(key, "SaveAt")) {
    o.SaveAt = Text(value);
  } else if (Is(key, "DeactivateKeepLines")) {
    o.DeactivateKeepLines = Flag(value);
  } else if (Is(key, "AcceptAllTrackChanges")) {
    o.AcceptAllTrackChanges = Flag(value);
  } else if (Is(key, "SkipHiddenConditionalText")) {
    o.SkipHiddenConditionalText = Flag(value);
  }
}

void ApplyColorKey(IniOptions& o, const char* key, const std::string& value) {
  if (Is(key, "Color1")) {
    o.Color1 = Text(value);
  } else if (Is(key, "Color2")) {
    o.Color2 = Text(value);
  }
}

void ApplySpellingKey(IniOptions& o, const char* key, const std::string& value) {
  // Must keep the order of SpellingLanguage, since the position found here is the index into
  // m_Spelling.
  static constexpr const char* kNames[5] = {"NLD", "DEU", "PTG", "DES", "ENU"};
  for (std::size_t i = 0; i < 5; ++i) {
    if (Is(key, kNames[i])) o.m_Spelling[i] = IniNumber(value);
  }
}

// Up to `reads` key/value turns; a failed read only skips its turn.
template <typename Apply>
void ReadSettings(IniInput& in, int reads, Apply apply, bool* keyRead = nullptr) {
  std::string key;
  std::string value;
  for (int i = 0; i < reads; ++i) {
    if (!ReadIniKey(in, key)) continue;
    // Set before the value is read, so a key whose value fails still counts as read.
    if (keyRead) *keyRead = true;
    if (!ReadIniValue(in, value)) continue;
    apply(IniKeyText(key), value);
  }
}

// [Options], [Color], [Spelling] (each searched from the start), then SaveAt.
// Without [Options] nothing of the three is read.
void ReadGeneralSections(IniOptions& o, IniInput& in, bool optionsReader) {
  in.Rewind();
  // Also skips ParseSaveAt, so the parsed range keeps its earlier values.
  if (!FindIniSection(in, "Options")) return;
  ReadSettings(
      in, kOptionsReads,
      [&](const char* key, const std::string& value) { ApplyOptionsKey(o, key, value, optionsReader); },
      optionsReader ? &o.m_OptionsRead : nullptr);
  // The option turns may already have run past [Color], so the search has to start over.
  in.Rewind();
  if (FindIniSection(in, "Color")) {
    ReadSettings(in, kColorReads, [&](const char* key, const std::string& value) { ApplyColorKey(o, key, value); });
  }
  in.Rewind();
  if (FindIniSection(in, "Spelling")) {
    ReadSettings(in, kSpellingReads,
                 [&](const char* key, const std::string& value) { ApplySpellingKey(o, key, value); });
  }
  // Works on the field, not on the line just read: a SaveAt text the record already held is parsed
  // again when the file has no such key.
  ParseSaveAt(o, o.SaveAt);
}

// An empty path, the sign of a folder that was not found, becomes a null file, which the readers
// accept as nothing to read.
std::FILE* Open(const std::string& path) { return path.empty() ? nullptr : std::fopen(path.c_str(), "rb"); }

}  // namespace

IniOptions::IniOptions() { ReadIniOptions(*this); }

IniOptions::IniOptions(std::uint32_t pluginID) { LoadConfiguration(*this, pluginID); }

IniOptions::IniOptions(bool value, bool) { m_WrittenBack = WriteExtendedInterface(*this, value); }

std::string SettingsFilePath(const std::string& folder, const char* baseName, const char* extension) {
  if (folder.empty()) return {};
  std::string dir = folder;
  // Completes the folder in two steps: "plug" becomes "plug/" and then "./plug/", while "/plug"
  // only gains its end slash.
  if (dir.back() != '/') dir.push_back('/');
  // A relative folder stays relative: the composed name would otherwise
  // put a '/' in front of it.
  if (dir[0] != '/' && dir[0] != '.') dir.insert(0, "./");
  sh_FileName name;
  name.SetPath(dir.c_str());
  name.SetBaseName(baseName);
  name.SetExtension(extension);
  return name.GetFullPath();
}

std::FILE* OpenIniFile() {
  // The second ID is the fallback for a host that does not know the first.
  return Open(SettingsFilePath(FindPluginFolder(kSettingsPluginID, kSettingsPluginID + 1), "id", "ini"));
}

void LoadConfiguration(IniOptions& options, std::uint32_t pluginID) {
  if (pluginID == 0) return;
  const std::string folder = FindPluginFolder(pluginID, pluginID + 1);
  if (!folder.empty()) LoadConfigurationIn(options, folder);
}

void LoadConfigurationIn(IniOptions& options, const std::string& folder) {
  // The two files are independent: a missing font map does not keep the ini file from being read.
  ReadFontMap(options.m_FontMap, Open(SettingsFilePath(folder, "idSpecFonts", "map")));
  ReadIniFile(options, Open(SettingsFilePath(folder, "id", "ini")));
}

void ReadIniFile(IniOptions& options, std::FILE* file) {
  if (!file) return;
  const FileHolder holder(file);
  IniInput in(file);
  std::string name;
  // The holder already owns the file, so this early return closes it too.
  if (!ReadIniSectionName(in, name) || name != "ID") return;
  std::string key;
  std::string value;
  for (int i = 0; i < kIdReads; ++i) {
    // Unlike in ReadSettings, a failed read ends the loop here. The general sections are still
    // read afterwards, because ReadGeneralSections rewinds first.
    if (!ReadIniKey(in, key) || !ReadIniValue(in, value)) break;
    ApplyIdKey(options, IniKeyText(key), value);
  }
  // Passing false leaves both extendedInterface and m_OptionsRead untouched on this path.
  ReadGeneralSections(options, in, false);
}

void ReadIniOptions(IniOptions& options) { ReadIniOptions(options, OpenIniFile()); }

void ReadIniOptions(IniOptions& options, std::FILE* file) {
  if (!file) return;
  const FileHolder holder(file);
  IniInput in(file);
  ReadGeneralSections(options, in, true);
}

void ReadIniOptionsIn(IniOptions& options, const std::string& folder) {
  ReadIniOptions(options, Open(SettingsFilePath(folder, "id", "ini")));
}

void ParseSaveAt(IniOptions& options, const PMString& saveAt) {
  // Returns without resetting the range, so -1 and -1 remain only if nothing was parsed into this
  // record before.
  if (saveAt.IsEmpty()) return;
  const std::u16string& text = saveAt.GetUTF16();
  // Only the first dash splits the text. For "3-7" it is found at 1, so the parts are "3" and "7";
  // for "-7" it is at 0 and the first part is empty.
  const std::size_t dash = text.find(u'-');
  if (dash == std::u16string::npos) {
    options.m_SaveAtFirst = 0;
    options.m_SaveAtLast = saveAt.GetAsNumber();
  } else {
    options.m_SaveAtFirst = PMString(text.substr(0, dash)).GetAsNumber();
    options.m_SaveAtLast = PMString(text.substr(dash + 1)).GetAsNumber();
  }
}

// Repeats the member initialiser of m_Spelling; change both together, or a reset record will
// differ from a new one.
void SetSpellingDefaults(IniOptions& options) { options.m_Spelling = {1, 2, 0, 1, 0}; }
