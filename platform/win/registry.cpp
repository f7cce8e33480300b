/*
 * Keeps a small registry in a text file. Each create, open, query or set call turns its handle
 * into a key path, loads the whole file into a list of keys, works on that private copy and, for a
 * change, has Save write it back before reporting success. Between calls only the handle table,
 * the file choice, the armed faults and the observer stay in memory, in the one State object. The
 * two directions of the format depend on each other: what Serialize writes, ParseValue must read
 * back to the same bytes.
 */
#include "platform/win/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/win/unicode.h"

struct RegistryKey {};  // handles are numbers; this type only names them

namespace {

constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;
constexpr std::size_t kMaxValueSize = 1024 * 1024;
constexpr const char* kHeader = "qdxhost-registry 1";

struct Value {
  std::string name;  // as first written
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
};
struct Key {
  std::string path;  // "HKEY_CURRENT_USER\Software\..."
  std::vector<Value> values;
};
using Hive = std::vector<Key>;

// Holds a path rather than a pointer to a Key, because the value calls load a new hive each time
// and the old Key objects are gone by then.
struct Handle {
  std::string path;
  REGSAM access = 0;
};

struct State {
  std::string file;
  std::map<std::uintptr_t, Handle> handles;
  // Counts up and does not reuse closed numbers, so a handle used after RegCloseKey misses the
  // table instead of reaching another key.
  std::uintptr_t next = 0x1000;
  int failOpens = 0;
  LONG openCode = ERROR_ACCESS_DENIED;
  int failWrites = 0;
  LONG writeCode = ERROR_WRITE_FAULT;
  win::RegistryObserver observer = nullptr;
};

State& S() {
  static State state;
  return state;
}

void Tell(const std::string& line) {
  if (S().observer) S().observer(line);
}

// Folds ASCII letters only; the bytes of other UTF-8 characters have to match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool SameCaseless(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Escapes whatever could end the text early or break the one-line-per-value format: a line feed
// becomes \x0a, and a quote gets a backslash in front. Bytes from 0x80 up pass unchanged, so UTF-8
// stays readable.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

bool HexByte(const std::string& text, std::size_t at, unsigned* out) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (at + 2 > text.size()) return false;
  const int hi = digit(text[at]);
  const int lo = digit(text[at + 1]);
  if (hi < 0 || lo < 0) return false;
  *out = static_cast<unsigned>(hi * 16 + lo);
  return true;
}

// Reads a quoted text at line[i]; false on damage.
bool Unquote(const std::string& line, std::size_t& i, std::string* out) {
  if (i >= line.size() || line[i] != '"') return false;
  ++i;
  out->clear();
  while (i < line.size() && line[i] != '"') {
    if (line[i] == '\\') {
      if (i + 1 >= line.size()) return false;
      const char e = line[i + 1];
      if (e == '"' || e == '\\') {
        out->push_back(e);
        i += 2;
      } else if (e == 'x' && i + 3 < line.size()) {
        unsigned v = 0;
        if (!HexByte(line, i + 2, &v)) return false;
        out->push_back(static_cast<char>(v));
        i += 4;
      } else {
        return false;
      }
    } else {
      out->push_back(line[i++]);
    }
  }
  if (i >= line.size()) return false;
  ++i;
  return true;
}

// A text value the file can show as text: UTF-16 units ending in one NUL,
// no other NUL, valid Unicode.
bool AsText(const Value& v, std::string* text) {
  if ((v.type != REG_SZ && v.type != REG_EXPAND_SZ) || v.bytes.size() < 2 || v.bytes.size() % 2) return false;
  std::u16string units(v.bytes.size() / 2, u'\0');
  std::memcpy(units.data(), v.bytes.data(), v.bytes.size());
  if (units.back() != 0) return false;
  units.pop_back();
  if (units.find(u'\0') != std::u16string::npos) return false;
  *text = win::Utf16ToUtf8(units);
  // The trip back catches text that UTF-8 cannot carry: a lone surrogate returns as U+FFFD, the
  // comparison fails, and Serialize falls back to hex so that no bytes change.
  return win::Utf8ToUtf16(*text) == units;
}

// Picks the most readable form that loses nothing. Text without its NUL or a DWORD of the wrong
// length goes out as hex with its type number; a REG_BINARY value of bytes 01 ff becomes
// hex(3):01,ff.
std::string Serialize(const Hive& hive) {
  std::ostringstream out;
  out << kHeader << "\n";
  for (const Key& k : hive) {
    out << "\n[" << k.path << "]\n";
    for (const Value& v : k.values) {
      out << Quote(v.name) << "=";
      std::string text;
      if (AsText(v, &text)) {
        out << (v.type == REG_SZ ? "REG_SZ:" : "REG_EXPAND_SZ:") << Quote(text) << "\n";
      } else if (v.type == REG_DWORD && v.bytes.size() == 4) {
        std::uint32_t n = 0;
        std::memcpy(&n, v.bytes.data(), 4);
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%08x", n);
        out << "REG_DWORD:" << buf << "\n";
      } else {
        out << "hex(" << v.type << "):";
        for (std::size_t i = 0; i < v.bytes.size(); ++i) {
          char buf[4];
          std::snprintf(buf, sizeof buf, "%02x", v.bytes[i]);
          out << (i ? "," : "") << buf;
        }
        out << "\n";
      }
    }
  }
  return out.str();
}

bool ParseValue(const std::string& line, Value* v) {
  std::size_t i = 0;
  if (!Unquote(line, i, &v->name) || i >= line.size() || line[i] != '=') return false;
  const std::string rest = line.substr(i + 1);
  auto text = [&](const char* prefix, DWORD type) {
    const std::size_t n = std::strlen(prefix);
    if (rest.compare(0, n, prefix) != 0) return false;
    std::size_t j = n;
    std::string t;
    if (!Unquote(rest, j, &t) || j != rest.size()) return false;
    const std::u16string units = win::Utf8ToUtf16(t);
    v->type = type;
    // One unit more than the text, for the NUL that AsText took off: "ab" becomes 3 units, 6
    // bytes. c_str() supplies that NUL to the copy.
    v->bytes.resize((units.size() + 1) * 2);
    std::memcpy(v->bytes.data(), units.c_str(), v->bytes.size());
    return true;
  };
  // Type and bytes are set only after a complete parse, so a failed first attempt leaves nothing
  // behind for the second.
  if (text("REG_SZ:", REG_SZ) || text("REG_EXPAND_SZ:", REG_EXPAND_SZ)) return true;
  if (rest.compare(0, 10, "REG_DWORD:") == 0) {
    unsigned long n = 0;
    char* end = nullptr;
    errno = 0;
    n = std::strtoul(rest.c_str() + 10, &end, 16);
    // strtoul reports no error for an empty number, so a line ending right after the prefix is
    // caught by its length.
    if (errno || !end || *end || n > 0xFFFFFFFFul || rest.size() == 10) return false;
    const auto u = static_cast<std::uint32_t>(n);
    v->type = REG_DWORD;
    v->bytes.resize(4);
    std::memcpy(v->bytes.data(), &u, 4);
    return true;
  }
  if (rest.compare(0, 4, "hex(") == 0) {
    const std::size_t close = rest.find("):");
    // The type sits between offset 4 and close, so this allows one to ten characters, enough for
    // 4294967295.
    if (close == std::string::npos || close == 4 || close > 14) return false;
    char* end = nullptr;
    const unsigned long type = std::strtoul(rest.c_str() + 4, &end, 10);
    if (end != rest.c_str() + close || type > 0xFFFFFFFFul) return false;
    v->type = static_cast<DWORD>(type);
    std::size_t j = close + 2;
    while (j < rest.size()) {
      unsigned b = 0;
      if (!HexByte(rest, j, &b)) return false;
      v->bytes.push_back(static_cast<BYTE>(b));
      j += 2;
      if (j < rest.size()) {
        if (rest[j] != ',') return false;
        ++j;
        if (j == rest.size()) return false;
      }
    }
    return true;
  }
  return false;
}

// false: damaged (or unreadable); a missing file is an empty hive.
bool Load(Hive* hive) {
  hive->clear();
  struct stat st {};
  // Only a missing file counts as empty. Any other error has to fail, or the next Save would
  // replace contents that were merely out of reach.
  if (::stat(win::RegistryFile().c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  std::ifstream in(win::RegistryFile(), std::ios::binary);
  if (!in) return false;
  std::string text;
  char buf[65536];
  // The last block is usually short, which makes read() fail although bytes arrived; gcount()
  // keeps them from being lost.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileSize) return false;
  }
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return false;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 3) return false;
      hive->push_back(Key{line.substr(1, line.size() - 2), {}});
      continue;
    }
    if (hive->empty()) return false;
    Value v;
    if (!ParseValue(line, &v)) return false;
    hive->back().values.push_back(std::move(v));
  }
  return true;
}

// Makes each folder above the file, outermost first, as mkdir makes one level at a time: /a/b/f
// gives /a, then /a/b. The scan starts at 1 to pass over the root slash, and folders that exist
// are accepted.
bool MakeFolders(const std::string& file) {
  for (std::size_t i = 1; i < file.size(); ++i) {
    if (file[i] != '/') continue;
    const std::string folder = file.substr(0, i);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Replaces the file as a whole or leaves it alone. An armed fault is used up here before the disk
// is touched, and the observer hears of it as of a real write failure.
LONG Save(const Hive& hive, const std::string& what) {
  if (S().failWrites > 0) {
    --S().failWrites;
    Tell("failed to " + what + " (injected error " + std::to_string(S().writeCode) + ")");
    return S().writeCode;
  }
  const std::string file = win::RegistryFile();
  if (!MakeFolders(file)) return ERROR_PATH_NOT_FOUND;
  // The temporary file lies in the same folder because rename can only replace a file atomically
  // within one file system.
  std::string temp = file + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return ERROR_ACCESS_DENIED;
  const std::string text = Serialize(hive);
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Flushing before the rename keeps the new name from pointing at contents not yet on disk after
  // a crash. ok stands on the right so that fsync and close still run after a failed write.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    Tell("failed to " + what);
    return ERROR_WRITE_FAULT;
  }
  Tell(what);
  return ERROR_SUCCESS;
}

// The pointer leads into the hive's vector and is invalid once a key is added or the hive is
// loaded again.
Key* FindKey(Hive& hive, const std::string& path) {
  for (Key& k : hive) {
    if (SameCaseless(k.path, path)) return &k;
  }
  return nullptr;
}

bool PathOf(HKEY parent, const WCHAR* subKey, std::string* path) {
  const auto id = reinterpret_cast<std::uintptr_t>(parent);
  std::string base;
  if (id == 0x80000001u) {
    base = "HKEY_CURRENT_USER";
  } else {
    const auto it = S().handles.find(id);
    if (it == S().handles.end()) return false;
    base = it->second.path;
  }
  std::string sub = subKey ? win::Utf16ToUtf8(subKey) : std::string();
  for (char c : sub) {
    if (static_cast<unsigned char>(c) < 0x20) return false;  // a key is one line of the file
  }
  while (!sub.empty() && sub.back() == '\\') sub.pop_back();
  *path = sub.empty() ? base : base + "\\" + sub;
  return true;
}

HKEY NewHandle(const std::string& path, REGSAM access) {
  const std::uintptr_t id = S().next++;
  S().handles[id] = Handle{path, access};
  return reinterpret_cast<HKEY>(id);
}

Handle* HandleOf(HKEY key) {
  const auto it = S().handles.find(reinterpret_cast<std::uintptr_t>(key));
  return it == S().handles.end() ? nullptr : &it->second;
}

bool TakeOpenFault(LONG* code) {
  if (S().failOpens <= 0) return false;
  --S().failOpens;
  *code = S().openCode;
  return true;
}

const char* TypeName(DWORD type) {
  switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_QWORD: return "REG_QWORD";
    default: return "type";
  }
}

}  // namespace

HKEY RegistryPredefinedKey(std::uint32_t which) { return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(which)); }

LONG RegCreateKeyW(HKEY parent, const WCHAR* subKey, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  if (!PathOf(parent, subKey, &path)) return ERROR_INVALID_HANDLE;
  LONG code = 0;
  if (TakeOpenFault(&code)) return code;
  Hive hive;
  if (!Load(&hive)) return ERROR_BADDB;
  if (!FindKey(hive, path)) {
    // The keys above it are made too.
    for (std::size_t i = path.find('\\'); ; i = path.find('\\', i + 1)) {
      // For HKEY_CURRENT_USER\A\B the parts are the root, then the path down to A, then the full
      // path; npos marks that last round. The root is implied and gets no entry.
      const std::string part = i == std::string::npos ? path : path.substr(0, i);
      if (part != "HKEY_CURRENT_USER" && !FindKey(hive, part)) hive.push_back(Key{part, {}});
      if (i == std::string::npos) break;
    }
    // Saving comes before NewHandle so that a failed write leaves the caller with a null result
    // and no handle to close.
    const LONG saved = Save(hive, "create " + path);
    if (saved != ERROR_SUCCESS) return saved;
  }
  *result = NewHandle(path, KEY_ALL_ACCESS);
  return ERROR_SUCCESS;
}

// The requested access is stored with the handle as it is and takes effect later, when the value
// calls test its bits.
LONG RegOpenKeyExW(HKEY parent, const WCHAR* subKey, DWORD, REGSAM access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  if (!PathOf(parent, subKey, &path)) return ERROR_INVALID_HANDLE;
  LONG code = 0;
  if (TakeOpenFault(&code)) return code;
  Hive hive;
  if (!Load(&hive)) return ERROR_BADDB;
  if (!FindKey(hive, path)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(path, access);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, const WCHAR* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  Handle* h = HandleOf(key);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!(h->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Hive hive;
  if (!Load(&hive)) return ERROR_BADDB;
  Key* k = FindKey(hive, h->path);
  if (!k) return ERROR_FILE_NOT_FOUND;
  const std::string name = valueName ? win::Utf16ToUtf8(valueName) : std::string();
  for (const Value& v : k->values) {
    if (!SameCaseless(v.name, name)) continue;
    if (type) *type = v.type;
    const auto needed = static_cast<DWORD>(v.bytes.size());
    if (!data) {
      if (size) *size = needed;
      return ERROR_SUCCESS;
    }
    // size is read as the capacity and then overwritten with the need: 4 for a 12-byte value
    // returns ERROR_MORE_DATA and 12, with data untouched.
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    if (needed) std::memcpy(data, v.bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

LONG RegSetValueExW(HKEY key, const WCHAR* valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  Handle* h = HandleOf(key);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!(h->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if ((!data && size) || size > kMaxValueSize) return ERROR_INVALID_PARAMETER;
  Hive hive;
  if (!Load(&hive)) return ERROR_BADDB;
  Key* k = FindKey(hive, h->path);
  if (!k) return ERROR_FILE_NOT_FOUND;  // deleted meanwhile
  const std::string name = valueName ? win::Utf16ToUtf8(valueName) : std::string();
  Value* target = nullptr;
  for (Value& v : k->values) {
    if (SameCaseless(v.name, name)) target = &v;
  }
  if (!target) {
    // The spelling given first is kept; later writes with other capitals change only type and
    // bytes.
    k->values.push_back(Value{name, type, {}});
    target = &k->values.back();
  }
  target->type = type;
  target->bytes.assign(data, data + size);
  // The change so far is in the local hive only, so a failed Save leaves the registry as it was.
  return Save(hive, "set " + h->path + "\\" + name + " (" + TypeName(type) + ", " + std::to_string(size) + " bytes)");
}

LONG RegCloseKey(HKEY key) {
  if (reinterpret_cast<std::uintptr_t>(key) == 0x80000001u) return ERROR_SUCCESS;
  return S().handles.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace win {

// Open handles keep their paths and from then on refer to the new file, since the file name is
// asked for at every load and save.
void SetRegistryFile(std::string path) { S().file = std::move(path); }

std::string RegistryFile() {
  if (!S().file.empty()) return S().file;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/qdxhost/registry";
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] == '/' ? home : "/tmp") + "/.config/qdxhost/registry";
}

void FailRegistryOpens(LONG code, int count) {
  S().openCode = code;
  S().failOpens = count;
}

void FailRegistryWrites(LONG code, int count) {
  S().writeCode = code;
  S().failWrites = count;
}

void ClearRegistryFaults() {
  S().failOpens = 0;
  S().failWrites = 0;
}

void SetRegistryObserver(RegistryObserver observer) { S().observer = observer; }

}  // namespace win
