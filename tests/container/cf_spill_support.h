#pragma once
// The code-file writer's temporary files in tests: a scratch folder put in
// $TMPDIR for the test's life, and a file opener that hands those files to a
// wrapper that fails as a test asks (the compound files pass unchanged).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cfb/cfb_test_support.h"
#include "platform/cfb/file_io.h"
#include "platform/cfb/posix_file_io.h"

namespace cftest {

class ScratchTempFolder {
 public:
  ScratchTempFolder() = default;
  ScratchTempFolder(const ScratchTempFolder&) = delete;
  ScratchTempFolder& operator=(const ScratchTempFolder&) = delete;
  // The writer's temporary files there now.
  std::vector<std::string> SpillFiles() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("qcf", 0) == 0) found.push_back(name);
    }
    return found;
  }

 private:
  cfbtest::TempDir m_Dir;
  cfbtest::TmpdirAt m_Tmpdir{m_Dir.Path().string()};
};

// Fails every read (after a number of good ones); writes pass.
class ReadFailingFileIo final : public cfb::FileIo {
 public:
  ReadFailingFileIo(std::unique_ptr<cfb::FileIo> inner, int goodReads)
      : m_Inner(std::move(inner)), m_GoodReads(goodReads) {}
  HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* done) override {
    if (m_GoodReads-- <= 0) return STG_E_READFAULT;
    return m_Inner->ReadAt(offset, buffer, count, done);
  }
  HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) override {
    return m_Inner->WriteAt(offset, buffer, count);
  }
  HRESULT GetSize(std::uint64_t* size) override { return m_Inner->GetSize(size); }
  HRESULT Close() override { return m_Inner->Close(); }

 private:
  std::unique_ptr<cfb::FileIo> m_Inner;
  int m_GoodReads;
};

// While it lives, the writer's temporary files ("qcf...") open through wrap;
// a null result refuses the open.
class SpillFileOpener {
 public:
  using Wrap = std::function<std::unique_ptr<cfb::FileIo>(std::unique_ptr<cfb::FileIo>)>;
  explicit SpillFileOpener(Wrap wrap) {
    m_Previous = cfb::SetFileOpener([wrap](const cfb::FileOpenRequest& request,
                                           std::unique_ptr<cfb::FileIo>* out) -> HRESULT {
      std::unique_ptr<cfb::FileIo> disk;
      if (HRESULT hr = cfb::OpenPosixFile(request, &disk); Failed(hr)) return hr;
      if (std::filesystem::path(request.path).filename().string().rfind("qcf", 0) != 0) {
        *out = std::move(disk);
        return S_OK;
      }
      *out = wrap(std::move(disk));
      return *out ? S_OK : STG_E_ACCESSDENIED;
    });
  }
  ~SpillFileOpener() { cfb::SetFileOpener(m_Previous); }
  SpillFileOpener(const SpillFileOpener&) = delete;
  SpillFileOpener& operator=(const SpillFileOpener&) = delete;

 private:
  cfb::FileOpener m_Previous;
};

}  // namespace cftest
