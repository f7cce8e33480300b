#pragma once
// Small streams and a scratch folder for the container tests.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "container/byte_streams.h"
#include "container/filter_exception.h"

namespace qdx_test {

// Keeps every write as it came.
class RecordingOutStream : public OutStream {
 public:
  void Write(const void* buffer, std::uint32_t count) override {
    const auto* p = static_cast<const unsigned char*>(buffer);
    writes.emplace_back(p, p + count);
    bytes.insert(bytes.end(), p, p + count);
  }
  std::vector<std::vector<unsigned char>> writes;
  std::vector<unsigned char> bytes;
};

// Accepts `budget` writes, then throws "Disk full" on each.
class FailingOutStream : public OutStream {
 public:
  explicit FailingOutStream(int budget) : budget_(budget) {}
  void Write(const void*, std::uint32_t count) override {
    if (budget_-- <= 0) ThrowFilterException("Disk full");
    written += count;
  }
  std::uint64_t written = 0;

 private:
  int budget_;
};

// Reads from a byte vector, at most `piece` bytes per call.
class VectorInStream : public InStream {
 public:
  explicit VectorInStream(std::vector<unsigned char> data, std::uint32_t piece = 0xFFFFFFFFu)
      : data_(std::move(data)), piece_(piece) {}
  std::uint32_t Read(void* buffer, std::uint32_t count) override {
    ++reads;
    max_request = std::max(max_request, count);
    std::uint64_t n = std::min<std::uint64_t>({count, piece_, data_.size() - pos_});
    std::copy(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
              data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n), static_cast<unsigned char*>(buffer));
    pos_ += n;
    return static_cast<std::uint32_t>(n);
  }
  std::size_t consumed() const { return pos_; }
  int reads = 0;
  std::uint32_t max_request = 0;  // largest count asked for in one Read

 private:
  std::vector<unsigned char> data_;
  std::uint32_t piece_;
  std::size_t pos_ = 0;
};

// A fresh folder under the temporary folder, removed with its content.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qdx-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The message of the FilterException that fn throws ("" and a failure if none).
template <typename Fn>
std::string MessageOf(Fn&& fn) {
  try {
    fn();
  } catch (const FilterException& e) {
    return e.Message();
  }
  return "<no FilterException>";
}

inline std::vector<unsigned char> PseudoRandomBytes(std::size_t n, std::uint32_t seed) {
  std::vector<unsigned char> out(n);
  std::uint32_t x = seed ? seed : 1;
  for (auto& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x >> 24);
  }
  return out;
}

}  // namespace qdx_test
