/*
 * Writes a tree of elements to a compound file, reads it back and compares the two as text. A
 * TreeNode tree goes out through WriteTreeFile and WriteChildren and comes back through
 * ReadTreeFile and ReadChildren. Listing then turns either tree into sorted lines, so the order
 * the enumerator gave does not matter. Class ids are not in those lines and need a check of their
 * own. RunProgram captures an outside reader's output for the same comparison. An ASSERT_ that
 * fails in a helper leaves only that helper, and its caller goes on.
 */
#pragma once
// Helpers shared by the compound-file tests and the storage wrapper tests:
// temporary folders, patterned bytes, a tree of elements written and read
// back through the library, and running outside readers.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cfb/compound_file.h"
#include "platform/win/unicode.h"

// POSIX leaves this declaration to the program; RunProgram hands it on so the child gets the same
// environment.
extern char** environ;

namespace cfbtest {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kCreate = cfb::STGM_CREATE | cfb::STGM_WRITE | cfb::STGM_SHARE_EXCLUSIVE;
constexpr std::uint32_t kCreateReadWrite = cfb::STGM_CREATE | cfb::STGM_READWRITE | cfb::STGM_SHARE_EXCLUSIVE;
constexpr std::uint32_t kRead = cfb::STGM_READ | cfb::STGM_SHARE_EXCLUSIVE;
// For opening the file itself; the storages and streams inside it are opened with kRead.
constexpr std::uint32_t kReadFile = cfb::STGM_READ | cfb::STGM_SHARE_DENY_WRITE;

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name over the X's, so it needs this writable copy. The parent
    // folder follows $TMPDIR, so a TempDir made while a TmpdirAt lives lands in that one's folder.
    std::string tmpl = (std::filesystem::temp_directory_path() / "cfbtest-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    path_ = tmpl;
  }
  ~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// $TMPDIR is folder while this lives and as it was afterwards, so a test
// sees the temporary files the code under test makes.
class TmpdirAt {
 public:
  explicit TmpdirAt(const std::string& folder) {
    // The old value is copied before setenv, which may invalidate the pointer getenv gave. The
    // environment belongs to the whole process, so nested objects must end in reverse order.
    if (const char* old = std::getenv("TMPDIR")) {
      old_ = old;
      had_old_ = true;
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TmpdirAt() {
    if (had_old_) {
      ::setenv("TMPDIR", old_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  TmpdirAt(const TmpdirAt&) = delete;
  TmpdirAt& operator=(const TmpdirAt&) = delete;

 private:
  std::string old_;
  // Tells an unset variable from one set to the empty string, which old_ alone cannot.
  bool had_old_ = false;
};

// Bytes that differ from stream to stream and from offset to offset.
inline Bytes Pattern(std::size_t n, std::uint32_t seed) {
  Bytes b(n);
  // A xorshift state of 0 would stay 0 for good; the added constant keeps seed 0 away from it.
  std::uint32_t x = seed * 2654435761u + 12345u;
  for (std::size_t i = 0; i < n; i += 4) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Each step gives four bytes, lowest first, and the second bound cuts the last step short: n =
    // 5 takes four bytes from the first step and one from the second.
    for (std::size_t k = 0; k < 4 && i + k < n; ++k) b[i + k] = static_cast<std::uint8_t>(x >> (8 * k));
  }
  return b;
}

inline Bytes ReadFileBytes(const std::string& path) {
  // A file that cannot be opened gives an empty vector, just as an empty file does.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Streams use data, storages use clsid and children. The root's name is neither written nor
// listed.
struct TreeNode {
  std::u16string name;
  bool storage = false;
  Bytes data;
  cfb::Guid clsid;
  std::vector<TreeNode> children;
};

inline TreeNode StreamNode(std::u16string name, Bytes data) {
  TreeNode n;
  n.name = std::move(name);
  n.data = std::move(data);
  return n;
}
inline TreeNode StorageNode(std::u16string name, std::vector<TreeNode> children) {
  TreeNode n;
  n.name = std::move(name);
  n.storage = true;
  n.children = std::move(children);
  return n;
}

// Writes the children of `node` into `storage`, each stream in one write.
inline void WriteChildren(cfb::Storage& storage, const TreeNode& node) {
  for (const TreeNode& c : node.children) {
    if (c.storage) {
      std::shared_ptr<cfb::Storage> sub;
      ASSERT_EQ(storage.CreateStorage(c.name, kCreate, &sub), S_OK);
      // An all-zero id counts as none, so SetClass is called only where a test has set one.
      if (c.clsid != cfb::Guid{}) {
        ASSERT_EQ(sub->SetClass(c.clsid), S_OK);
      }
      WriteChildren(*sub, c);
    } else {
      std::shared_ptr<cfb::Stream> s;
      ASSERT_EQ(storage.CreateStream(c.name, kCreate, &s), S_OK);
      std::uint32_t done = 0;
      // The count is 32 bits wide, so a node's data must stay below 4 GiB.
      ASSERT_EQ(s->Write(c.data.data(), static_cast<std::uint32_t>(c.data.size()), &done), S_OK);
    }
  }
}

inline void WriteTreeFile(const std::string& path, const TreeNode& root) {
  std::shared_ptr<cfb::Storage> file;
  ASSERT_EQ(cfb::CreateCompoundFile(path, kCreate, &file), S_OK);
  if (root.clsid != cfb::Guid{}) {
    ASSERT_EQ(file->SetClass(root.clsid), S_OK);
  }
  WriteChildren(*file, root);
  // A failed disk write may first show up here, so the result of Close matters as much as that of
  // the writes.
  ASSERT_EQ(file->Close(), S_OK);
}

// Reads from the stream's current position, so a caller that has moved it must seek to 0 first.
inline Bytes ReadAll(cfb::Stream& s) {
  Bytes out;
  std::uint8_t buf[70000];
  for (;;) {
    // Reset on each turn, so a failed read that leaves it alone ends the loop instead of repeating
    // the last count.
    std::uint32_t got = 0;
    EXPECT_EQ(s.Read(buf, sizeof buf, &got), S_OK);
    if (got == 0) break;
    out.insert(out.end(), buf, buf + got);
  }
  return out;
}

// Reads a storage's children through the enumerator, in its order.
inline void ReadChildren(cfb::Storage& storage, TreeNode* node) {
  std::unique_ptr<cfb::ElementEnumerator> en;
  ASSERT_EQ(storage.EnumElements(&en), S_OK);
  cfb::StatInfo st;
  while (en->Next(&st) == S_OK) {
    TreeNode c;
    c.name = st.name;
    if (st.type == cfb::STGTY_STORAGE) {
      c.storage = true;
      c.clsid = st.clsid;
      std::shared_ptr<cfb::Storage> sub;
      ASSERT_EQ(storage.OpenStorage(st.name, kRead, &sub), S_OK);
      ReadChildren(*sub, &c);
    } else {
      std::shared_ptr<cfb::Stream> s;
      ASSERT_EQ(storage.OpenStream(st.name, kRead, &s), S_OK);
      c.data = ReadAll(*s);
      // Checks the size in the directory against the bytes that the stream really gave.
      EXPECT_EQ(c.data.size(), st.size);
    }
    node->children.push_back(std::move(c));
  }
}

inline TreeNode ReadTreeFile(const std::string& path) {
  TreeNode root;
  std::shared_ptr<cfb::Storage> file;
  EXPECT_EQ(cfb::OpenCompoundFile(path, kReadFile, &file), S_OK);
  // ASSERT_ needs a void function, so the null case is left by hand and gives an empty tree.
  if (!file) return root;
  cfb::StatInfo st;
  EXPECT_EQ(file->Stat(&st), S_OK);
  root.clsid = st.clsid;
  ReadChildren(*file, &root);
  return root;
}

// A name as printable ASCII: other units as \uXXXX.
inline std::string Escaped(const std::u16string& name) {
  std::string out;
  for (char16_t c : name) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      // Backslash, u, four digits and the final zero take 7 bytes.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

inline std::uint32_t Crc(const Bytes& b) {
  uLong crc = crc32(0L, Z_NULL, 0);
  std::size_t at = 0;
  while (at < b.size()) {
    // zlib takes a 32-bit length, so larger data goes in pieces of 1 GiB, each carrying on from
    // the last value.
    const uInt n = static_cast<uInt>(std::min<std::size_t>(b.size() - at, 1u << 30));
    crc = crc32(crc, b.data() + at, n);
    at += n;
  }
  return static_cast<std::uint32_t>(crc);
}

// One sorted line per element: "path<TAB>size<TAB>crc32" for streams,
// "path/" for storages; path parts escaped and joined with '/'.
inline void ListInto(const TreeNode& node, const std::string& prefix, std::vector<std::string>* lines) {
  for (const TreeNode& c : node.children) {
    const std::string path = prefix + Escaped(c.name);
    if (c.storage) {
      // A storage has its own line, so an empty one shows up in the comparison as well.
      lines->push_back(path + "/");
      ListInto(c, path + "/", lines);
    } else {
      std::ostringstream line;
      line << path << '\t' << c.data.size() << '\t' << Crc(c.data);
      lines->push_back(line.str());
    }
  }
}
inline std::string Listing(const TreeNode& root) {
  std::vector<std::string> lines;
  ListInto(root, "", &lines);
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

struct RunResult {
  // Stays -1 if the program did not start or was ended by a signal.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program (found on PATH) with its output captured.
inline RunResult RunProgram(const std::vector<std::string>& argv) {
  RunResult r;
  // The folder goes away on return, so both outputs are copied into the result before that.
  TempDir dir;
  const std::string out_path = dir.File("out");
  const std::string err_path = dir.File("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Files rather than pipes: the child cannot block on a full pipe while the parent waits for it.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  // These point into argv, which must outlive the spawn and hold at least the program's name.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // The error is the return value, not errno. A failure found only in the child may appear as exit
  // status 127 instead.
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    r.err = "cannot start " + argv[0];
    return r;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const Bytes out = ReadFileBytes(out_path);
  const Bytes err = ReadFileBytes(err_path);
  r.out.assign(out.begin(), out.end());
  r.err.assign(err.begin(), err.end());
  return r;
}

// Tests the path as given without searching PATH, unlike RunProgram.
inline bool HaveProgram(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// 64 bytes fill one mini sector, and from 4096 a stream moves out of the mini stream into sectors
// of its own. 70000 fills ReadAll's buffer exactly.
inline const std::size_t kSizes[] = {0, 1, 63, 64, 4095, 4096, 4097, 70000};

// Streams of the sizes around the mini-stream and sector limits, in the root
// and two storages down, a U+0005 name, a 31-unit name and class ids.
inline TreeNode SampleTree() {
  TreeNode root;
  std::uint32_t seed = 1;
  std::vector<TreeNode> nested;
  for (std::size_t n : kSizes) {
    // Seeds run from 1 to 16, odd in the root and even below, so two streams of equal size get
    // different patterns.
    root.children.push_back(StreamNode(u"Root" + win::Utf8ToUtf16(std::to_string(n)), Pattern(n, seed++)));
    nested.push_back(StreamNode(u"In" + win::Utf8ToUtf16(std::to_string(n)), Pattern(n, seed++)));
  }
  TreeNode deep = StorageNode(u"Level3", {StreamNode(u"Leaf", Pattern(100, 99))});
  // Set before the node is copied into Level2's children; a later change to deep would not reach
  // the tree.
  deep.clsid.bytes[0] = 0xAB;
  deep.clsid.bytes[15] = 0xCD;
  nested.push_back(StorageNode(u"Level2", {deep, StorageNode(u"Empty", {})}));
  root.children.push_back(StorageNode(u"Level1", nested));
  root.children.push_back(StreamNode(u"\u0005SummaryInformation", Pattern(300, 7)));
  root.children.push_back(StreamNode(std::u16string(31, u'L'), Pattern(5, 8)));
  root.clsid.bytes[3] = 0x42;
  return root;
}

}  // namespace cfbtest
