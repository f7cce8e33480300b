/*
 * Reads settings text one character at a time and cuts it into section names, keys and values. The
 * Read and Find functions draw from the IniInput they are given, so the file position and m_Offset
 * are shared state and a call goes on where the last one stopped. FindIniSection leaves the input
 * just after a header; ReadIniKey and ReadIniValue then take turns on the settings behind it.
 */
#include "container/ini_tokenizer.h"

#include <climits>
#include <cstring>

IniInput::IniInput(std::FILE* file) : m_File(file) { SkipByteOrderMark(); }

void IniInput::SkipByteOrderMark() {
  m_Offset = 0;
  static constexpr unsigned char kMark[3] = {0xEF, 0xBB, 0xBF};
  unsigned char head[3] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, m_File);
  if (got == sizeof head && std::memcmp(head, kMark, sizeof head) == 0) {
    m_Offset = sizeof head;
    return;
  }
  std::clearerr(m_File);
  if (std::fseek(m_File, 0, SEEK_SET) != 0) m_Offset = got;  // not seekable: go on after them
}

void IniInput::Rewind() {
  std::clearerr(m_File);
  if (std::fseek(m_File, 0, SEEK_SET) == 0) SkipByteOrderMark();
}

int IniInput::Raw() {
  const int c = std::fgetc(m_File);
  if (c != EOF) ++m_Offset;
  return c;
}

int IniInput::Get() {
  const int c = Raw();
  if (c != '\r') return c;
  // Looks one byte ahead and counts it only when it is taken. In CR CR LF the first CR is returned
  // alone; the second is pushed back and still pairs with the LF.
  const int next = std::fgetc(m_File);
  if (next == '\n') {
    ++m_Offset;
    return '\n';
  }
  if (next != EOF) std::ungetc(next, m_File);
  return c;
}

bool IsIniSpace(int c) { return c == '\t' || c == '\n' || c == '\v'; }

bool ReadIniSectionName(IniInput& in, std::string& name) {
  name.clear();
  int c;
  do {
    c = in.Get();
  } while (IsIniSpace(c));
  if (c != '[') return false;
  bool tooLong = false;
  for (;;) {
    c = in.Get();
    if (c == IniInput::kEnd) return false;
    if (c == ']') break;
    if (name.size() < kIniBufferSize - 1) {
      name.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  return !tooLong;
}

bool ReadIniKey(IniInput& in, std::string& key) {
  key.clear();
  bool tooLong = false;
  for (;;) {
    const int c = in.Get();
    if (c == IniInput::kEnd) return false;
    if (c == '=') break;
    // Line ends do not stop a key, so a header passed on the way becomes part of it: "[B]", LF,
    // "x=" gives the key "[B]x".
    if (IsIniSpace(c) || c == ' ') continue;
    if (key.size() < kIniBufferSize - 1) {
      key.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  return !tooLong;
}

bool ReadIniValue(IniInput& in, std::string& value, std::uint64_t* start, std::uint64_t* end) {
  value.clear();
  if (start) *start = in.Offset();
  bool readAny = false;
  for (;;) {
    // Noted before Get, which may take two bytes for a line end: for "1" CR LF at offset 10 the
    // range is [10, 11), while Offset() ends at 13.
    const std::uint64_t before = in.Offset();
    const int c = in.Get();
    if (c == IniInput::kEnd || IsIniSpace(c)) {
      if (end) *end = before;
      return readAny || c != IniInput::kEnd;
    }
    readAny = true;
    if (value.size() < kIniBufferSize - 2) value.push_back(static_cast<char>(c));
  }
}

bool FindIniSection(IniInput& in, const char* name) {
  std::string found;
  for (;;) {
    int c;
    do {
      c = in.Get();
    } while (c != IniInput::kEnd && c != '[');
    if (c == IniInput::kEnd) return false;
    found.clear();
    bool tooLong = false;
    for (;;) {
      c = in.Get();
      if (c == IniInput::kEnd) return false;
      if (c == ']') break;
      if (found.size() < kIniBufferSize - 1) {
        found.push_back(static_cast<char>(c));
      } else {
        tooLong = true;
      }
    }
    if (tooLong) return false;
    if (found == name) return true;
  }
}

const char* IniKeyText(const std::string& key) {
  const char* text = key.c_str();
  return text[0] == '\r' ? text + 1 : text;
}

std::int32_t IniNumber(const std::string& value) {
  const char* p = value.c_str();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    // Holding n at 2147483648 after each digit keeps the next n * 10 far from overflow and still
    // lets -2147483648 through; a positive 2147483648 drops to INT_MAX below.
    if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) n = -n;
  if (n > INT_MAX) n = INT_MAX;
  return static_cast<std::int32_t>(n);
}
