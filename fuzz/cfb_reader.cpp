// Opens the input as a compound file and reads every stream of every
// storage, with seeks and clones on the way. The reader checks the whole
// file at open, so the work here is bounded by the input's size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cfb/compound_file.h"
#include "platform/cfb/memory_file_io.h"

namespace {

void ReadStream(cfb::Stream& s) {
  cfb::StatInfo st;
  if (s.Stat(&st) != S_OK) return;
  const std::uint64_t size = st.size;
  std::uint8_t buf[4096];
  std::uint32_t got = 0;
  std::uint64_t total = 0;
  while (s.Read(buf, sizeof buf, &got) == S_OK && got > 0) total += got;
  if (total != size) __builtin_trap();  // a stream must read back at its stated size
  std::uint64_t pos = 0;
  s.Seek(-1, cfb::STREAM_SEEK_END, &pos);
  s.Read(buf, 1, &got);
  std::shared_ptr<cfb::Stream> clone;
  if (s.Clone(&clone) == S_OK) {
    clone->Seek(static_cast<std::int64_t>(size / 2), cfb::STREAM_SEEK_SET, &pos);
    clone->Read(buf, 100, &got);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(data, data + size);
  std::shared_ptr<cfb::Storage> root;
  if (cfb::OpenCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(bytes), u"fuzz",
                              cfb::STGM_READ | cfb::STGM_SHARE_DENY_WRITE, &root) != S_OK) {
    return 0;
  }
  const std::uint32_t mode = cfb::STGM_READ | cfb::STGM_SHARE_EXCLUSIVE;
  std::vector<std::shared_ptr<cfb::Storage>> todo{root};
  while (!todo.empty()) {
    std::shared_ptr<cfb::Storage> storage = todo.back();
    todo.pop_back();
    std::unique_ptr<cfb::ElementEnumerator> elements;
    if (storage->EnumElements(&elements) != S_OK) continue;
    cfb::StatInfo st;
    while (elements->Next(&st) == S_OK) {
      if (st.type == cfb::STGTY_STORAGE) {
        std::shared_ptr<cfb::Storage> sub;
        if (storage->OpenStorage(st.name, mode, &sub) == S_OK) todo.push_back(sub);
      } else {
        std::shared_ptr<cfb::Stream> s;
        if (storage->OpenStream(st.name, mode, &s) == S_OK) ReadStream(*s);
      }
    }
  }
  return 0;
}
