#pragma once
// The book file (".indb"): a JSON object whose first member is
// "format": "qdxhost-book", then "version" and "documents", the paths of the
// book's documents in book order. A path inside the book's folder is stored
// relative to it; a relative path read back must stay inside that folder.
// The file is outside input: bounded, checked, a damaged one is a BookError
// naming the file.
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

class BookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The documents' native paths, in book order.
std::vector<std::string> ReadBookFile(const std::string& path);
// Written beside the file and renamed over it; BookError on failure (the old file stays).
void WriteBookFile(const std::string& path, const std::vector<std::string>& documents);
// What a file is, by its content: "document", "book" or "" (anything else).
std::string SniffFileKind(const std::string& path);

}  // namespace host
