// `qdxhost export` when the export fails inside the plug-in: the failure is
// said once, with the text the plug-in gave, naming the document and the target.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "host/core/class_ids.h"
#include "host/session/session.h"
#include "tools/qdxhost/export_command.h"

namespace {

namespace fs = std::filesystem;

TEST(ExportCommand, AFailureInsideTheDriverIsSaidWithItsText) {
  const fs::path dir = fs::temp_directory_path() / ("export_command_test." + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string document = QDX_SOURCE_DIR "/examples/brochure.indd";
  const std::string target = (dir / "failed.qdx").string();
  std::ostringstream out, err;
  {
    host::Session session;
    session.Faults().FailCommand(kClass_SaveACopyCmd);
    EXPECT_EQ(RunExportCommand(session, document, target, QDX_PLUGINS_DIR, out, err), 1);
  }
  EXPECT_EQ(err.str(), "qdxhost: the export of " + document + " to " + target +
                           " failed: The document could not be saved for the container\n");
  EXPECT_FALSE(fs::exists(target));
  fs::remove_all(dir);
}

}  // namespace
