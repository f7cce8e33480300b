#pragma once
// The settings record, read from "id.ini" and "idSpecFonts.map" in the folder
// of an installed plug-in that the host finds by plug-in ID. Every user builds
// its own record, so the files are read anew each time. A missing or damaged
// file is not reported: what was not read keeps its default.
#include <array>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "container/char_buffer.h"
#include "container/font_set.h"
#include "host/values/pm_string.h"

// The export plug-in's ID; the general settings lie beside it (else beside
// the ID + 1). The import plug-in's own ID is this + 0x64.
constexpr std::uint32_t kSettingsPluginID = 0xb4f00;

class IniOptions {
 public:
  using FontMap = std::map<CharBuffer, FontSet>;

  // The general settings ([Options], [Color], [Spelling]) of the "id.ini"
  // beside the plug-in kSettingsPluginID (else + 1).
  IniOptions();
  // "idSpecFonts.map" and the whole "id.ini" ([ID] first) beside the plug-in
  // pluginID (else pluginID + 1); nothing when pluginID is 0.
  explicit IniOptions(std::uint32_t pluginID);
  template <typename T>
    requires std::same_as<T, bool>
  IniOptions(T) = delete;  // a bool is not a plug-in ID
  // Stores extendedInterface in the general "id.ini"; WrittenBack() tells
  // whether it was stored. The second argument has no effect.
  IniOptions(bool extendedInterface, bool);
  IniOptions(const IniOptions&) = default;
  IniOptions& operator=(const IniOptions&) = default;
  ~IniOptions() = default;

  // True when the last write-back stored the flag in the file.
  bool WrittenBack() const { return m_WrittenBack; }

  FontMap m_FontMap;
  bool m_RecomposeAllStories = true;
  bool m_SetNewAttr = true;
  bool m_Resizing = false;
  bool m_SetNotAvalFont = true;
  bool m_SetUniqId = false;
  bool SilentMode = false;
  bool CreateCoordFile = false;
  bool DeleteXMLTags = false;
  std::int32_t CreateLogFileWhileImport = 0;
  bool HideNonCriticalMessages = true;
  std::int32_t LanguageTextStyle = 1;
  PMString Color1;
  PMString Color2;
  bool CreateColorName = false;
  std::int32_t IgnoreVScale = 0;
  std::int32_t IgnoreHScale = 0;
  // NLD, DEU, PTG, DES, ENU.
  std::array<std::int32_t, 5> m_Spelling{1, 2, 0, 1, 0};
  PMString SaveAt;  // the value text as written
  std::int32_t m_SaveAtFirst = -1;
  std::int32_t m_SaveAtLast = -1;
  bool DeactivateKeepLines = false;
  bool AcceptAllTrackChanges = false;
  bool SkipHiddenConditionalText = false;
  bool m_OptionsRead = false;  // a key of [Options] was read
  bool extendedInterface = false;

 private:
  bool m_WrittenBack = false;
};

// Indexes of IniOptions::m_Spelling.
enum SpellingLanguage { kSpellingNLD, kSpellingDEU, kSpellingPTG, kSpellingDES, kSpellingENU };

// "id.ini" beside the plug-in kSettingsPluginID (else + 1), opened for
// reading; null when the host knows neither plug-in or there is no file.
std::FILE* OpenIniFile();
// ReadIniFile and ReadFontMap from beside pluginID (else pluginID + 1).
void LoadConfiguration(IniOptions& options, std::uint32_t pluginID);
// [ID] (which must be the file's first section, else nothing is read),
// [Options] without extendedInterface, [Color], [Spelling], then SaveAt.
// Closes the file; a null file reads nothing.
void ReadIniFile(IniOptions& options, std::FILE* file);
// OpenIniFile, then [Options] with extendedInterface, [Color], [Spelling],
// then SaveAt.
void ReadIniOptions(IniOptions& options);
// As ReadIniOptions, on a file already open (closed here; null reads nothing).
void ReadIniOptions(IniOptions& options, std::FILE* file);
// "3-7" gives (3, 7), "7" gives (0, 7), the empty text leaves (-1, -1); an
// empty part reads as 0, so "3-" is (3, 0) (from 3 on) and "-7" is (0, 7).
void ParseSaveAt(IniOptions& options, const PMString& saveAt);
void SetSpellingDefaults(IniOptions& options);

// The path of a settings file (base "id", extension "ini") in folder (which
// ends in '/').
std::string SettingsFilePath(const std::string& folder, const char* baseName, const char* extension);

// The readers and the writer with the folder given instead of found by
// plug-in ID; the constructors end here.
void ReadIniOptionsIn(IniOptions& options, const std::string& folder);
void LoadConfigurationIn(IniOptions& options, const std::string& folder);
