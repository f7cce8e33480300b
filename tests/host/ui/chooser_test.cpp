// The folder and file choosers: answered by the script, cancelled without an answer.
#include "host/ui/choosers.h"

#include <gtest/gtest.h>

#include "host/core/create_object.h"
#include "host/core/interface_ptr.h"
#include "tests/support/host_fixture.h"

namespace {

using Choosers = hosttest::HostFixture;

TEST_F(Choosers, TheScriptAnswersAndNoAnswerCancels) {
  // Both answers are queued before a chooser opens, and each is tied to a chooser kind and title.
  // A path list counts as a choice, while nullopt stands for the user cancelling.
  answers.ExpectChooser(host::ChooserKind::kFolder, u"Select a folder for QDX files", std::vector<std::string>{"/t/qdx"});
  answers.ExpectChooser(host::ChooserKind::kFiles, u"Select a Book file", std::nullopt);
  {
    auto folder = InterfacePtr<IFileChooser>::Adopt(CreateObject(kClass_FolderChooser, kIID_FileChooser));
    ASSERT_TRUE(folder);
    SysFileList files;
    const PMString title("Select a folder for QDX files");
    EXPECT_TRUE(folder->DoDialog(nullptr, files, kFalse, &title, &title));
    ASSERT_EQ(files.Length(), 1);
    EXPECT_EQ(files.GetNthFile(0)->GetPath(), "/t/qdx");

    auto book = InterfacePtr<IFileChooser>::Adopt(CreateObject(kClass_OpenFileChooser, kIID_FileChooser));
    book->AddFilter("Book (*.indb)", "indb");
    book->SetOptions(0x4800);
    const PMString bookTitle("Select a Book file");
    // The list still holds /t/qdx from the folder chooser when it is passed in again. Its zero
    // length afterwards shows that a cancelled DoDialog empties the list, so a caller cannot
    // mistake the earlier choice for a new one.
    EXPECT_FALSE(book->DoDialog(nullptr, files, kFalse, &bookTitle, &bookTitle));
    EXPECT_EQ(files.Length(), 0);
  }
  // A cancelled chooser is logged as well as an answered one, in the order they ran.
  EXPECT_EQ(session.Events().Texts("chooser"),
            (std::vector<std::string>{"folder chooser \"Select a folder for QDX files\": /t/qdx",
                                      "file chooser \"Select a Book file\": cancelled"}));
}

}  // namespace
