#pragma once
// The name grammar of the code file's folders, shared by writer and reader:
// a folder is a byte prefix P; its member stream N is P 0x01 N, its
// sub-folder k has the prefix P 0x01 followed by k in upper-case hex, and its
// index stream is P 0x02. The root's prefix is empty.
#include <cstddef>
#include <cstdint>
#include <string>

constexpr char kCF_MemberMark = '\x01';
constexpr char kCF_IndexMark = '\x02';

// A sub-folder's number as its prefix holds it (upper-case hex, no leading
// zeros) into out, which has room for 8; returns the length.
inline std::size_t CF_FolderNumberHex(std::uint32_t number, char* out) {
  char digits[8];
  std::size_t k = 0;
  do {
    digits[k++] = "0123456789ABCDEF"[number & 0xF];
    number >>= 4;
  } while (number != 0);
  for (std::size_t i = 0; i < k; ++i) out[i] = digits[k - 1 - i];
  return k;
}

// A sub-folder of a folder, by member name and element number; ordered by
// the name bytes (unsigned), then the element number (signed).
struct CF_ChildKey {
  std::string name;
  std::uint32_t elementNumber;
  bool operator<(const CF_ChildKey& other) const {
    if (name != other.name) return name < other.name;
    return static_cast<std::int32_t>(elementNumber) < static_cast<std::int32_t>(other.elementNumber);
  }
};

class CF_NameComposer {
 public:
  explicit CF_NameComposer(std::string prefix = {}) : m_Prefix(std::move(prefix)) {}
  virtual ~CF_NameComposer() = default;

  std::string ComposeName(const char* name) const;
  std::string ComposeFolderName(std::uint32_t folderIndex) const;
  std::string ComposeIndexName() const;
  const std::string& GetPrefix() const { return m_Prefix; }

 private:
  std::string m_Prefix;
};
