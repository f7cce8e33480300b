/*
 * Turns Windows-style path text into a normalized absolute POSIX path, or refuses it with an empty
 * string. A path starting with a backslash is placed under the drive root; one starting with '/'
 * is taken as native. Both must then pass the jail test, which reads the same shared rules.
 */
#include "host/values/path_rules.h"

#include <filesystem>

#include "platform/win/unicode.h"

namespace host {

namespace {

PathObserver g_Observer = nullptr;

// Returns the empty path, so callers can return its result directly; the observer is told even
// when why is null.
std::string Refuse(std::u16string_view text, const char* reason, std::string* why) {
  if (why) *why = reason;
  if (g_Observer) g_Observer("refused path \"" + win::Utf16ToUtf8(text) + "\": " + reason);
  return {};
}

// Compares whole components, so "/data/ab" is not within "/data/a".
bool Within(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

// One shared object handed out by reference: a change to it affects later checks.
PathRules& CurrentPathRules() {
  static PathRules rules;
  return rules;
}

void SetPathObserver(PathObserver observer) { g_Observer = observer; }

bool InsideJail(const std::string& native) {
  if (native.empty() || native[0] != '/') return false;
  const PathRules& rules = CurrentPathRules();
  // With no jail folders set, every absolute path is allowed.
  if (rules.jail.empty()) return true;
  const std::filesystem::path p = std::filesystem::path(native).lexically_normal();
  for (const std::string& folder : rules.jail) {
    if (Within(p, std::filesystem::path(folder).lexically_normal())) return true;
  }
  return false;
}

std::string NativePath(std::u16string_view text, std::string* why) {
  if (text.empty()) return {};
  std::u16string t(text);
  // Noted before the separators are unified, after which the two kinds of leading slash look
  // alike.
  const bool rooted = t[0] == u'\\';
  for (char16_t& c : t) {
    if (c == u'\\') c = u'/';
  }
  if (t.size() >= 2 && t[1] == u':' && ((t[0] >= u'A' && t[0] <= u'Z') || (t[0] >= u'a' && t[0] <= u'z')))
    return Refuse(text, "a drive letter", why);
  // C file calls would stop at the NUL and open a shorter path than the one checked.
  if (t.find(u'\0') != std::u16string::npos) return Refuse(text, "a NUL in the path", why);
  std::string native = win::Utf16ToUtf8(t);
  if (rooted) {
    if (native.size() >= 2 && native[1] == '/') return Refuse(text, "a network path", why);
    const std::string& root = CurrentPathRules().driveRoot;
    if (root.empty()) return Refuse(text, "a rooted path without a drive", why);
    native = root + native;
  } else if (native[0] != '/') {
    return Refuse(text, "a relative path", why);
  }
  std::string normal = std::filesystem::path(native).lexically_normal().string();
  // Normalizing "/a/b/." leaves "/a/b/"; the slash is dropped unless the input ended in one.
  if (normal.size() > 1 && normal.back() == '/' && native.back() != '/') normal.pop_back();
  // With the root "/drive", "\\..\\x" normalizes to "/x" and is refused here.
  if (rooted && !Within(std::filesystem::path(normal), std::filesystem::path(CurrentPathRules().driveRoot).lexically_normal()))
    return Refuse(text, "it leaves the drive root", why);
  if (!InsideJail(normal)) return Refuse(text, "outside the allowed folders", why);
  return normal;
}

}  // namespace host
