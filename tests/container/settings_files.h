#pragma once
// Settings files written into a scratch folder for the settings tests.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "test_streams.h"

namespace qdx_test {

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch folder holding settings files; Folder() ends in '/'.
class SettingsFolder {
 public:
  std::string Folder() const { return dir_.path().string() + "/"; }
  std::string Put(const std::string& name, const std::string& bytes) const {
    WriteBytes(dir_.File(name), bytes);
    return dir_.File(name);
  }
  std::string Get(const std::string& name) const { return ReadBytes(dir_.File(name)); }
  // The file opened for reading (the readers close it).
  std::FILE* Open(const std::string& name, const std::string& bytes) const {
    return std::fopen(Put(name, bytes).c_str(), "rb");
  }

 private:
  ScratchDir dir_;
};

}  // namespace qdx_test
