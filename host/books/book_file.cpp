/*
 * Reads, writes and recognises book files. Writing turns document paths inside the book's folder
 * into relative ones, and reading turns them back into full paths against the folder where the
 * book now lies, so a folder can move with its documents. Both sides depend on "format" being the
 * first member, which lets the kind be told from the first bytes without parsing.
 */
#include "host/books/book_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/values/file_bytes.h"

namespace host {

namespace {

constexpr std::size_t kMaxBookSize = 4 * 1024 * 1024;
constexpr std::size_t kMaxDocuments = 100000;
namespace fs = std::filesystem;

// Never returns, so the checks in the reader can run straight on without an else.
[[noreturn]] void Fail(const std::string& file, const std::string& what) { throw BookError(file + ": " + what); }

// Gives fewer bytes for a short file and an empty string for one that cannot be opened.
std::string ReadHead(const std::string& path, std::size_t most) {
  std::ifstream in(path, std::ios::binary);
  std::string text(most, '\0');
  in.read(text.data(), static_cast<std::streamsize>(most));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace

// Steps through the first 256 bytes by hand, so the size and validity of the rest do not matter. A
// file that merely starts like a book is still called one; ReadBookFile does the full check.
std::string SniffFileKind(const std::string& path) {
  // The first member's name and value, after white space and '{'.
  const std::string head = ReadHead(path, 256);
  std::size_t i = head.find_first_not_of(" \t\r\n");
  if (i == std::string::npos || head[i] != '{') return {};
  i = head.find_first_not_of(" \t\r\n", i + 1);
  const std::string key = "\"format\"";
  if (i == std::string::npos || head.compare(i, key.size(), key) != 0) return {};
  i = head.find_first_not_of(" \t\r\n", i + key.size());
  if (i == std::string::npos || head[i] != ':') return {};
  i = head.find_first_not_of(" \t\r\n", i + 1);
  if (i == std::string::npos) return {};
  // The lengths take in both quotes, so a longer value that begins with the same word does not
  // match.
  if (head.compare(i, 18, "\"qdxhost-document\"") == 0) return "document";
  if (head.compare(i, 14, "\"qdxhost-book\"") == 0) return "book";
  return {};
}

std::vector<std::string> ReadBookFile(const std::string& path) {
  std::string text;
  std::string error;
  if (!ReadWholeFile(path, kMaxBookSize, &text, &error)) Fail(path, error);
  // The ordered type keeps members as they stand in the file. The plain json type sorts its keys,
  // and the test for "format" as first member would then fail on good books.
  nlohmann::ordered_json root;
  try {
    root = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::ordered_json::exception&) {
    Fail(path, "is not a book (no JSON)");
  }
  // The order of the tests matters: begin().key() needs an object with at least one member.
  if (!root.is_object() || root.empty() || root.begin().key() != "format" || root["format"] != "qdxhost-book")
    Fail(path, "is not a book");
  for (auto it = root.begin(); it != root.end(); ++it) {
    if (it.key() != "format" && it.key() != "version" && it.key() != "documents")
      Fail(path, "has an unknown member \"" + it.key() + "\"");
  }
  if (!root.contains("version") || root["version"] != 1) Fail(path, "has an unknown book version");
  if (!root.contains("documents") || !root["documents"].is_array()) Fail(path, "has no document list");
  const auto& docs = root["documents"];
  if (docs.size() > kMaxDocuments) Fail(path, "lists too many documents");
  const fs::path folder = fs::path(path).parent_path().lexically_normal();
  std::vector<std::string> out;
  for (const auto& d : docs) {
    if (!d.is_string() || d.get<std::string>().empty()) Fail(path, "lists a document that is not a path");
    const std::string entry = d.get<std::string>();
    // A JSON string can carry a NUL, and system calls taking C strings would end the path there.
    if (entry.find('\0') != std::string::npos) Fail(path, "lists a path with a NUL");
    fs::path p(entry);
    // Absolute entries are kept, since that is how documents outside the folder are stored.
    // Relative ones are joined to the folder and normalized before the check, so ".." steps are
    // already resolved.
    if (p.is_relative()) {
      p = (folder / p).lexically_normal();
      // The closing slash makes the match end at a folder name: for /b/proj, the entry
      // "../proj2/x" becomes /b/proj2/x, which begins with "/b/proj" but not with "/b/proj/".
      const std::string f = folder.string() + "/";
      if (p.string().compare(0, f.size(), f) != 0) Fail(path, "lists \"" + entry + "\", outside the book's folder");
    }
    out.push_back(p.lexically_normal().string());
  }
  return out;
}

void WriteBookFile(const std::string& path, const std::vector<std::string>& documents) {
  const fs::path folder = fs::path(path).parent_path().lexically_normal();
  nlohmann::ordered_json root;
  // Must be added first, as the ordered object writes members in the order they were added.
  root["format"] = "qdxhost-book";
  root["version"] = 1;
  root["documents"] = nlohmann::ordered_json::array();
  for (const std::string& d : documents) {
    // For the folder /b/proj, /b/proj/ch/1 becomes "ch/1" and is stored so. /b/other/2 becomes
    // "../other/2", whose first part is "..", so the path is stored as given. An empty result
    // means no relative path exists.
    const fs::path rel = fs::path(d).lexically_normal().lexically_relative(folder);
    const bool inside = !rel.empty() && rel.begin()->string() != "..";
    root["documents"].push_back(inside ? rel.string() : d);
  }
  const std::string text = root.dump(2) + "\n";
  std::string error;
  if (!WriteFileReplacing(path, text, &error))
    Fail(path, "cannot be written: " + error);
}

}  // namespace host
