#include "container/ini_write_back.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "container/ini_tokenizer.h"
#include "container/plugin_folder.h"
#include "platform/win/temp_file.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHolder = std::unique_ptr<std::FILE, FileCloser>;

constexpr int kOptionsReads = 14;  // as many lines as the reader takes
constexpr const char* kKey = "extendedInterface";

struct Edit {
  std::uint64_t start;
  std::uint64_t end;
  std::string text;
};

// The first line end found from `from` on; none when no line ends there.
std::optional<std::string> LineEndFrom(std::FILE* file, std::uint64_t from) {
  if (std::fseek(file, static_cast<long>(from), SEEK_SET) != 0) return std::nullopt;
  int previous = EOF;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    if (c == '\n') return previous == '\r' ? "\r\n" : "\n";
    previous = c;
  }
  return std::nullopt;
}

// The line end of the [Options] header's line; when it is the last line, that
// of the file's first line.
std::string LineEnd(std::FILE* file, std::uint64_t headerEnd) {
  if (auto end = LineEndFrom(file, headerEnd)) return *end;
  if (auto end = LineEndFrom(file, 0)) return *end;
  return "\n";
}

// The replacements that make the reader take the value; nothing without [Options].
std::optional<std::vector<Edit>> PlanEdits(std::FILE* file, bool value) {
  const std::string digit = value ? "1" : "0";
  std::vector<Edit> edits;
  std::uint64_t headerEnd = 0;
  {
    IniInput in(file);
    if (!FindIniSection(in, "Options")) return std::nullopt;
    headerEnd = in.Offset();
    std::string key;
    std::string text;
    for (int i = 0; i < kOptionsReads; ++i) {
      if (!ReadIniKey(in, key)) continue;
      std::uint64_t start = 0;
      std::uint64_t end = 0;
      const bool haveValue = ReadIniValue(in, text, &start, &end);
      // A key with nothing behind it at the very end counts too: the
      // written value makes it one the reader takes.
      if (std::strcmp(IniKeyText(key), kKey) == 0) edits.push_back({start, end, digit});
      if (!haveValue) break;
    }
  }
  if (edits.empty()) edits.push_back({headerEnd, headerEnd, LineEnd(file, headerEnd) + kKey + "=" + digit});
  return edits;
}

bool CopyBytes(std::FILE* from, std::FILE* to, std::uint64_t count) {
  char buffer[8192];
  while (count > 0) {
    const std::size_t want = count < sizeof buffer ? static_cast<std::size_t>(count) : sizeof buffer;
    const std::size_t got = std::fread(buffer, 1, want, from);
    if (got != want) return false;
    if (to && std::fwrite(buffer, 1, got, to) != got) return false;
    count -= got;
  }
  return true;
}

bool CopyRest(std::FILE* from, std::FILE* to) {
  char buffer[8192];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, from);
    if (got > 0 && std::fwrite(buffer, 1, got, to) != got) return false;
    if (got < sizeof buffer) return !std::ferror(from);
  }
}

// The old file with the edits applied, into `to`.
bool WriteEdited(std::FILE* from, std::FILE* to, const std::vector<Edit>& edits) {
  std::rewind(from);
  std::uint64_t position = 0;
  for (const Edit& e : edits) {
    if (!CopyBytes(from, to, e.start - position)) return false;
    if (std::fwrite(e.text.data(), 1, e.text.size(), to) != e.text.size()) return false;
    if (!CopyBytes(from, nullptr, e.end - e.start)) return false;
    position = e.end;
  }
  return CopyRest(from, to);
}

// What both readers of "id.ini" take from the file at path: the general
// settings (with the flag) and the whole file ([ID] first, no flag).
struct ReadBack {
  IniOptions general{0u};
  IniOptions whole{0u};
  explicit ReadBack(const std::string& path) {
    ReadIniOptions(general, std::fopen(path.c_str(), "rb"));
    ReadIniFile(whole, std::fopen(path.c_str(), "rb"));
  }
};

// Every setting apart from the flag and the record of having read [Options].
bool SameSettings(const IniOptions& a, const IniOptions& b) {
  return a.m_RecomposeAllStories == b.m_RecomposeAllStories && a.m_Resizing == b.m_Resizing &&
         a.m_SetNotAvalFont == b.m_SetNotAvalFont && a.m_SetUniqId == b.m_SetUniqId && a.SilentMode == b.SilentMode &&
         a.CreateCoordFile == b.CreateCoordFile && a.DeleteXMLTags == b.DeleteXMLTags &&
         a.CreateLogFileWhileImport == b.CreateLogFileWhileImport &&
         a.HideNonCriticalMessages == b.HideNonCriticalMessages && a.LanguageTextStyle == b.LanguageTextStyle &&
         a.Color1.GetUTF16() == b.Color1.GetUTF16() && a.Color2.GetUTF16() == b.Color2.GetUTF16() &&
         a.CreateColorName == b.CreateColorName && a.IgnoreVScale == b.IgnoreVScale &&
         a.IgnoreHScale == b.IgnoreHScale && a.m_Spelling == b.m_Spelling &&
         a.SaveAt.GetUTF16() == b.SaveAt.GetUTF16() && a.m_SaveAtFirst == b.m_SaveAtFirst &&
         a.m_SaveAtLast == b.m_SaveAtLast && a.DeactivateKeepLines == b.DeactivateKeepLines &&
         a.AcceptAllTrackChanges == b.AcceptAllTrackChanges &&
         a.SkipHiddenConditionalText == b.SkipHiddenConditionalText;
}

// The reader takes a fixed number of lines after [Options], so a line added
// there can push a setting out of reach: the new file must read as the old
// one, with the flag as written.
bool ReadsAsBefore(const std::string& oldPath, const std::string& newPath, bool value) {
  const ReadBack before(oldPath);
  const ReadBack after(newPath);
  return after.general.extendedInterface == value && SameSettings(before.general, after.general) &&
         SameSettings(before.whole, after.whole);
}

bool Replace(const std::string& path, std::FILE* old, mode_t mode, const std::vector<Edit>& edits, bool value) {
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const std::string temp = win::CreateUniqueFile(folder, "id.ini.");
  if (temp.empty()) return false;
  bool ok = false;
  if (std::FILE* out = std::fopen(temp.c_str(), "wb")) {
    ok = WriteEdited(old, out, edits);
    ok = std::fflush(out) == 0 && ok;
    ok = ::fsync(::fileno(out)) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
  }
  ok = ok && ReadsAsBefore(path, temp, value);
  ok = ok && ::chmod(temp.c_str(), mode & 07777) == 0;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace

bool WriteExtendedInterface(IniOptions& options, bool value) {
  return WriteExtendedInterfaceIn(options, FindPluginFolder(kSettingsPluginID, kSettingsPluginID + 1), value);
}

bool WriteExtendedInterfaceIn(IniOptions& options, const std::string& folder, bool value) {
  const std::string path = SettingsFilePath(folder, "id", "ini");
  if (path.empty()) return false;
  const FileHolder file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  struct stat st {};
  if (::fstat(::fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::optional<std::vector<Edit>> edits = PlanEdits(file.get(), value);
  if (!edits || !Replace(path, file.get(), st.st_mode, *edits, value)) return false;
  options.m_OptionsRead = true;
  options.extendedInterface = value;
  return true;
}
