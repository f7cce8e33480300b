// Imports the input as a translated container, as the host's open command
// hands a ".qdx" file to the import: the import procedure with a stream over
// the file, in a session of its own (so that nothing one input leaves in the
// session's logs carries over to the next), its temporary files in a folder
// of its own. Whatever the container holds, the import must end with a
// document or a failure, hold no reference afterwards, leave no temporary
// file and write nothing beside the container.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/session/pm_stream.h"
#include "host/session/session.h"
#include "import/engine/import_procedure.h"

namespace {

namespace fs = std::filesystem;

fs::path gDir;   // the input's file and the temporary folder, nothing else
fs::path gTemp;  // the import's temporary folder

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool Empty(const fs::path& dir) { return fs::directory_iterator(dir) == fs::directory_iterator(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/qdx-fuzz-import-XXXXXX";
  Check(::mkdtemp(pattern) != nullptr);
  gDir = pattern;
  gTemp = gDir / "temp";
  fs::create_directory(gTemp);
  ::setenv("TMPDIR", gTemp.c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(gDir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path input = gDir / "input.qdx";
  {
    std::FILE* f = std::fopen(input.c_str(), "wb");
    Check(f != nullptr);
    Check(size == 0 || std::fwrite(data, 1, size, f) == size);
    Check(std::fclose(f) == 0);
  }
  {
    host::Session session;
    {
      InterfacePtr<IPMStream> stream(StreamUtil::CreateFileStreamRead(IDFile(input.string())));
      Check(stream.get() != nullptr);
      const QDX_ImportOutcome outcome = ImportContainer(stream.get());
      host::Document* result = nullptr;
      for (host::Document* doc : session.Documents())
        if (outcome.m_Document.IsSet() && doc->GetDataBase() == outcome.m_Document.GetDataBase()) result = doc;
      // The result is the one document left open, and only with a result.
      Check(session.Documents().size() == (outcome.m_Document.IsSet() ? 1u : 0u));
      Check(!outcome.m_Document.IsSet() || result != nullptr);
      if (result) session.CloseDocument(*result);
    }
    Check(session.LiveReferences() == 0);
  }
  Check(Empty(gTemp));
  for (const fs::directory_entry& e : fs::directory_iterator(gDir)) Check(e.path() == input || e.path() == gTemp);
  fs::remove(input);
  return 0;
}
