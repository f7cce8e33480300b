/*
 * Lists a folder once, keeps the names that match a wildcard pattern and hands them out one at a
 * time. First reads the whole folder, filters and sorts the names and stores them; Next only walks
 * that stored list, so later changes in the folder do not show. Names are compared as folded code
 * points, while the entries keep their own spelling.
 */
#include "platform/win/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace win {

namespace {

// A byte that does not start a valid UTF-8 sequence becomes a value above
// every code point, so it only equals the same byte.
constexpr char32_t kStrayByte = 0x110000;

// Gives one value per character, so '?' matches a whole character and not one byte: C3 A9 becomes
// 0xE9. A broken sequence uses up only its first byte and decoding resumes at the next, so E2 41
// gives 0x1100E2 and then 'A'.
std::u32string Decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      extra = 1;
      cp = b0 & 0x1Fu;
      min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      extra = 2;
      cp = b0 & 0x0Fu;
      min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      extra = 3;
      cp = b0 & 0x07u;
      min = 0x10000;
    } else {
      out.push_back(kStrayByte + b0);
      ++i;
      continue;
    }
    bool ok = true;
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      if (i + k >= text.size()) {
        ok = false;
        break;
      }
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Refuses overlong forms, surrogates and values past 0x10FFFF: E0 80 80 would give 0, below
    // its minimum of 0x800, and becomes three stray bytes.
    if (ok && extra > 0 && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(kStrayByte + b0);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// Case folding of the host's caseless names: ASCII and Latin-1 letters.
char32_t Fold(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  return c;
}

std::u32string Folded(std::string_view text) {
  std::u32string out = Decode(text);
  for (char32_t& c : out) c = Fold(c);
  return out;
}

// '*' any run, '?' one character; backtracks only to the last '*'.
bool Match(const std::u32string& name, std::u32string_view pattern) {
  // After a mismatch the last '*' takes one more character and the rest is tried again. With
  // "abab" and "*ab" the first "ab" uses up the pattern too early, so the star grows until it
  // covers that "ab" and the second one matches.
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t starP = std::u32string_view::npos;
  std::size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == U'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (starP != std::u32string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  const std::u32string foldedName = Folded(name);
  const std::u32string foldedPattern = Folded(pattern);
  if (Match(foldedName, foldedPattern)) return true;
  // "*.*" fails on "readme" for want of a dot, so the pattern is tried again as "*".
  const std::u32string_view view(foldedPattern);
  return view.size() >= 2 && view.substr(view.size() - 2) == U".*" &&
         Match(foldedName, view.substr(0, view.size() - 2));
}

bool FileSearch::First(std::string_view searchText, FoundEntry* out) {
  Close();
  const std::size_t slash = searchText.rfind('/');
  const std::string folder =
      slash == std::string_view::npos ? std::string(".") : std::string(searchText.substr(0, slash + 1));
  const std::string_view pattern =
      slash == std::string_view::npos ? searchText : searchText.substr(slash + 1);
  // "logs/" leaves an empty pattern and finds nothing. A zero byte in the folder would end the
  // path early at c_str() and open a different folder.
  if (pattern.empty() || folder.find('\0') != std::string::npos) return false;

  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  struct Keyed {
    std::u32string key;
    FoundEntry entry;
  };
  std::vector<Keyed> found;
  while (const dirent* e = ::readdir(dir)) {
    std::string name(e->d_name);
    if (!MatchesWildcard(name, pattern)) continue;
    // Links are followed, so a link to a folder counts as a folder; a name whose status cannot be
    // read is still listed, as no folder.
    struct stat st {};
    const bool isFolder = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    // A braced list is evaluated left to right, so the key is built before the name is moved away.
    found.push_back({Folded(name), FoundEntry{std::move(name), isFolder}});
  }
  ::closedir(dir);
  if (found.empty()) return false;

  std::sort(found.begin(), found.end(), [](const Keyed& a, const Keyed& b) {
    // Without this test "!a" would come before ".", since '!' has the smaller code.
    const bool aDot = IsDotEntry(a.entry.name);
    const bool bDot = IsDotEntry(b.entry.name);
    if (aDot != bDot) return aDot;
    if (a.key != b.key) return a.key < b.key;
    return a.entry.name < b.entry.name;
  });
  m_Entries.reserve(found.size());
  for (Keyed& k : found) m_Entries.push_back(std::move(k.entry));
  m_Open = true;
  m_Next = 0;
  return Next(out);
}

bool FileSearch::Next(FoundEntry* out) {
  if (!m_Open || m_Next >= m_Entries.size()) return false;
  if (out) *out = m_Entries[m_Next];
  ++m_Next;
  return true;
}

void FileSearch::Close() {
  m_Entries.clear();
  m_Next = 0;
  m_Open = false;
}

}  // namespace win
