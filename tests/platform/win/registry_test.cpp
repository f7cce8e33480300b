// The registry over its per-user file: typed values round-trip through the
// file, the 259/260-unit edge of a 520-byte buffer, access masks, a failed
// write or a damaged file leaves the file as it was.
#include "platform/win/registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
// The round-trip test opens this path in lower case, which shows that key names are found without
// regard to case.
const WCHAR* kKey = u"Software\\Kovrin AG\\ZODav";

// Points the registry at a file in a folder named after the process id, so test processes running
// side by side do not share it. The destructor takes back both the faults and the file setting, as
// they would otherwise reach the next test.
class Registry : public ::testing::Test {
 protected:
  Registry() : dir(fs::temp_directory_path() / ("qdx-registry-" + std::to_string(::getpid()))) {
    // Clears what an earlier process with the same id may have left. The folder is not made again
    // here, so the first write has to create "config" itself.
    fs::remove_all(dir);
    file = (dir / "config" / "registry").string();
    win::SetRegistryFile(file);
  }
  ~Registry() override {
    win::ClearRegistryFaults();
    win::SetRegistryFile({});
    fs::remove_all(dir);
  }
  // Gives an empty string when the file cannot be opened.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The size is in bytes and includes the closing NUL, so "ab" is written as (2 + 1) * 2 = 6
  // bytes.
  static LONG SetText(HKEY key, const WCHAR* name, const std::u16string& text) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * 2));
  }
  HKEY Create() {
    HKEY key = nullptr;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a key.
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kKey, &key), ERROR_SUCCESS);
    return key;
  }

  fs::path dir;
  std::string file;
};

TEST_F(Registry, ValuesRoundTripWithTheirTypesThroughTheFile) {
  HKEY key = Create();
  ASSERT_EQ(SetText(key, u"SourceINDDPath", u"/home/u/Dokumente \u00fc \"q\""), ERROR_SUCCESS);
  const std::uint32_t dword = 0x12345678;
  ASSERT_EQ(RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), 4), ERROR_SUCCESS);
  const BYTE binary[] = {0x00, 0xFF, 0x10};
  ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, binary, 3), ERROR_SUCCESS);
  const char16_t noNul[] = u"ab";  // a text value written without its NUL stays so
  ASSERT_EQ(RegSetValueExW(key, u"Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(noNul), 4), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The file holds UTF-8, so U+00FC appears as C3 BC, and quotes inside the text are escaped with
  // a backslash.
  EXPECT_NE(Read(file).find("\"SourceINDDPath\"=REG_SZ:\"/home/u/Dokumente \xc3\xbc \\\"q\\\"\""), std::string::npos)
      << Read(file);

  HKEY read = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\kovrin ag\\zodav", 0, KEY_READ, &read), ERROR_SUCCESS);
  struct Case {
    const WCHAR* name;
    DWORD type;
    std::vector<BYTE> bytes;
  };
  const std::u16string path = u"/home/u/Dokumente \u00fc \"q\"";
  // One unit more than the text, as SetText stored the NUL and the query hands it back.
  std::vector<BYTE> pathBytes((path.size() + 1) * 2);
  std::memcpy(pathBytes.data(), path.c_str(), pathBytes.size());
  // The number 0x12345678 comes back low byte first, and the first name is given in lower case to
  // show that value names are caseless too.
  const Case cases[] = {
      {u"sourceinddpath", REG_SZ, pathBytes},
      {u"Count", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {u"Blob", REG_BINARY, {0x00, 0xFF, 0x10}},
      {u"Raw", REG_SZ, {'a', 0, 'b', 0}},
  };
  for (const Case& c : cases) {
    DWORD type = 99;
    BYTE buffer[600] = {};
    // Set anew for each query, because the call replaces the capacity with the number of bytes it
    // returned.
    DWORD size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExW(read, c.name, nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + size), c.bytes);
  }
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(read, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(read);
}

// 259 units and a NUL make 260 * 2 = 520 bytes, which fills the buffer exactly. 260 units and a
// NUL need 261 * 2 = 522 bytes.
TEST_F(Registry, A259UnitTextFitsA520ByteBufferAnd260DoesNot) {
  HKEY key = Create();
  ASSERT_EQ(SetText(key, u"Fits", std::u16string(259, u'x')), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, u"TooLong", std::u16string(260, u'y')), ERROR_SUCCESS);
  WCHAR buffer[260];
  DWORD size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExW(key, u"Fits", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 520u);
  EXPECT_EQ(std::u16string(buffer), std::u16string(259, u'x'));
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExW(key, u"TooLong", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), ERROR_MORE_DATA);
  // Even when the data does not fit, size tells the caller how many bytes to provide.
  EXPECT_EQ(size, 522u);
  RegCloseKey(key);
}

TEST_F(Registry, OpeningNeverMakesAKeyAndAccessIsChecked) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE, &key), ERROR_FILE_NOT_FOUND);
  // A failed open must not create the file either, even though write access was asked for.
  EXPECT_FALSE(fs::exists(file));
  RegCloseKey(Create());
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  // The rights are those asked for at opening: a KEY_READ handle cannot set a value, and the
  // KEY_WRITE handle below can set one but not query it.
  EXPECT_EQ(SetText(key, u"A", u"x"), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
  EXPECT_EQ(SetText(key, u"A", u"x"), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"A", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The first close ends the handle, so a second close has to report it as invalid.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, AFailedWriteOrOpenLeavesTheFileAsItWas) {
  HKEY key = Create();
  ASSERT_EQ(SetText(key, u"TargetQDXPath", u"/before"), ERROR_SUCCESS);
  const std::string before = Read(file);
  win::FailRegistryWrites(ERROR_WRITE_FAULT);
  EXPECT_EQ(SetText(key, u"TargetQDXPath", u"/after"), ERROR_WRITE_FAULT);
  // The whole content is compared, so a partly written file would show up as well as a changed
  // value.
  EXPECT_EQ(Read(file), before);
  EXPECT_EQ(SetText(key, u"TargetQDXPath", u"/after"), ERROR_SUCCESS);  // the fault was for one write
  RegCloseKey(key);
  win::FailRegistryOpens(ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
  // key still held the closed handle before this call, so the failed open must have set it to
  // null.
  EXPECT_EQ(key, nullptr);
  // Nothing but the file is left in its folder.
  std::size_t entries = 0;
  // Counts entries with other names; a working file left over from the failed write would make
  // this 1.
  for (const auto& e : fs::directory_iterator(dir / "config")) entries += e.path().filename() == "registry" ? 0u : 1u;
  EXPECT_EQ(entries, 0u);
}

TEST_F(Registry, ADamagedFileIsNeverOverwritten) {
  // Each text breaks one rule of the format. "0g" is not a pair of hex digits, "00," announces a
  // byte that does not follow, and 0x100000000 is one more than 32 bits can hold.
  const char* damaged[] = {
      "not a registry\n",
      "qdxhost-registry 1\n\"A\"=REG_SZ:\"x\"\n",                        // a value outside a key
      "qdxhost-registry 1\n[HKEY_CURRENT_USER\\K]\n\"A\"=REG_SZ:\"x\n",   // open quote
      "qdxhost-registry 1\n[HKEY_CURRENT_USER\\K]\n\"A\"=hex(3):0g\n",
      "qdxhost-registry 1\n[HKEY_CURRENT_USER\\K]\n\"A\"=hex(3):00,\n",
      "qdxhost-registry 1\n[HKEY_CURRENT_USER\\K]\n\"A\"=REG_DWORD:0x100000000\n",
      "qdxhost-registry 1\n[HKEY_CURRENT_USER\\K\n",
  };
  fs::create_directories(dir / "config");
  for (const char* text : damaged) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the registry reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kKey, &key), ERROR_BADDB) << text;
    // Several of the texts do contain key K ahead of the damage; opening it must still fail
    // instead of serving the readable part.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"K", 0, KEY_READ, &key), ERROR_BADDB) << text;
    EXPECT_EQ(Read(file), text);
  }
}

}  // namespace
