#pragma once
// The tokenizer of the settings files ("id.ini", "idSpecFonts.map"). The
// files are UTF-8 text read as the host's text mode does: a CR LF line end
// arrives as LF; a UTF-8 byte-order mark at the start is skipped. There are
// no comments: a section is "[" name "]", a setting is key "=" value, and a
// section ends only where the next "[" is found.
#include <cstdint>
#include <cstdio>
#include <string>

// 8-bit input over an open file with the text-mode line ends. Offsets count
// the file's own bytes, so a writer can find a token in the raw file.
class IniInput {
 public:
  static constexpr int kEnd = EOF;

  explicit IniInput(std::FILE* file);  // not owned
  IniInput(const IniInput&) = delete;
  IniInput& operator=(const IniInput&) = delete;

  int Get();  // the next character (0..255), or kEnd
  // Back to the first character after the byte-order mark.
  void Rewind();
  // Offset in the file of the next character Get returns.
  std::uint64_t Offset() const { return m_Offset; }

 private:
  void SkipByteOrderMark();
  int Raw();

  std::FILE* m_File;
  std::uint64_t m_Offset = 0;
};

// Buffers of the tokenizer: a name or key holds at most 511 characters, a
// value keeps at most 510 (the rest of a value is read and dropped).
constexpr std::size_t kIniBufferSize = 512;

// TAB, LF and VT (not CR, not space).
bool IsIniSpace(int c);

// Skips TAB/LF/VT; then "[" name "]". Fails at anything else, at the end of
// the file, or for a name of 512 characters or more (read up to its "]").
bool ReadIniSectionName(IniInput& in, std::string& name);
// Every character up to "=" except TAB, LF, VT and space, so a key may run
// over a line end. Fails at the end of the file or for 512 characters or more.
bool ReadIniKey(IniInput& in, std::string& key);
// Every character up to TAB, LF, VT or the end; spaces and CR are kept. Fails
// only at the end of the file with nothing read. The optional offsets give
// the value's bytes in the file: [*start, *end), its line end excluded.
bool ReadIniValue(IniInput& in, std::string& value, std::uint64_t* start = nullptr,
                  std::uint64_t* end = nullptr);
// Searches on for "[" name "]" and stands right after it when found. A
// section name that is too long ends the search without result.
bool FindIniSection(IniInput& in, const char* name);

// The key as settings are matched: without a leading CR.
const char* IniKeyText(const std::string& key);
// The number of a value as atoi reads it (blanks, sign, digits), held to the
// 32-bit range instead of overflowing.
std::int32_t IniNumber(const std::string& value);
