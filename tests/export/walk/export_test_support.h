#pragma once
// Export tests: a scratch temporary folder for the driver, the export of an
// open document into memory and a file, and reading the result back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "container/test_streams.h"
#include "export/walk/quillon_text_export.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/session/pm_stream.h"
#include "platform/cfb/cfb_test_support.h"

namespace walktest {

inline std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// TMPDIR points at a fresh folder while this lives, so a test sees every
// temporary file the driver leaves.
class TempFolder {
 public:
  // name: the temporary folder's path below the scratch folder.
  explicit TempFolder(const std::string& name = "tmp") {
    m_Temp = m_Dir.File(name);
    std::filesystem::create_directories(m_Temp);
    m_Tmpdir.emplace(m_Temp);
  }
  std::size_t TempFileCount() const { return TempFiles().size(); }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_Temp)) names.push_back(e.path().filename().string());
    return names;
  }
  // A path in the scratch folder outside the temporary folder.
  std::string File(const std::string& name) const { return m_Dir.File(name); }

 private:
  qdx_test::ScratchDir m_Dir;
  std::string m_Temp;
  std::optional<cfbtest::TmpdirAt> m_Tmpdir;
};

struct ExportResult {
  bool ok = false;
  std::shared_ptr<std::vector<std::uint8_t>> stream = std::make_shared<std::vector<std::uint8_t>>();
};

inline ExportResult ExportDocument(host::Document& document, const std::string& target) {
  ExportResult r;
  InterfacePtr<IDocument> doc(document.GetDataBase(), document.GetDataBase()->GetRootUID(), kIID_Document);
  InterfacePtr<IPMStream> out(StreamUtil::CreateMemoryStreamWrite(r.stream));
  QuillonTextExport job{out.get(), doc.get(), 130};
  r.ok = job.Export(target.empty() ? IDFile() : IDFile(target));
  return r;
}

}  // namespace walktest
