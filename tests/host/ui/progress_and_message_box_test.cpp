// Progress bars report to the event log and ask the answer provider whether
// the user cancelled; the OS message box is answered like an alert.
#include <gtest/gtest.h>

#include <sstream>

#include "host/ui/message_box.h"
#include "host/ui/progress_bar.h"
#include "tests/support/host_fixture.h"

namespace {

using ProgressAndMessageBox = hosttest::HostFixture;

TEST_F(ProgressAndMessageBox, AProgressBarLogsItsStepsAndStaysCancelledOnceCancelled) {
  std::ostringstream terminal;
  // A second output beside the event log; the last check reads the line drawn there.
  session.Part<host::ProgressDisplay>().terminal = &terminal;
  // Two questions are answered with no and the third with yes. The fourth is yes as well, but the
  // log gets a single "cancelled" line.
  answers.CancelProgressAfter(2);
  {
    // The inner block ends the bar's life before the log is read, since its end writes the "ends
    // at 1" entry.
    RangeProgressBar bar("Export to QDX", 0, 3, kTrue, kTrue, nullptr, 0);
    EXPECT_FALSE(bar.WasCancelled(kTrue));
    bar.SetTaskText("Exporting file 1/3 a.indd");
    bar.SetPosition(1);
    EXPECT_FALSE(bar.WasCancelled(kTrue));
    EXPECT_TRUE(bar.WasCancelled(kTrue));
    EXPECT_TRUE(bar.WasCancelled(kTrue));
  }
  EXPECT_EQ(session.Events().Texts("progress"),
            (std::vector<std::string>{"\"Export to QDX\" from 0 to 3", "task: Exporting file 1/3 a.indd",
                                      "position 1 of 3", "\"Export to QDX\" cancelled at 1",
                                      "\"Export to QDX\" ends at 1"}));
  EXPECT_NE(terminal.str().find("Export to QDX: 1 of 3  Exporting file 1/3 a.indd"), std::string::npos);
}

TEST_F(ProgressAndMessageBox, AMessageBoxIsAnsweredAndLogged) {
  answers.ExpectAlert(host::AlertKind::kMessageBox, u"Invalid file", 1);
  EXPECT_EQ(MessageBoxW(nullptr, u"Invalid file due of NewDocumentCommand", nullptr, MB_OK), IDOK);
  // The answer counts the buttons from 1 and is not the returned code: of yes, no and cancel, 2 is
  // no, so the call returns IDNO. The expected text need only be a part of the message.
  answers.ExpectAlert(host::AlertKind::kMessageBox, u"Replace", 2);
  EXPECT_EQ(MessageBoxW(nullptr, u"Replace it?", u"Caption", MB_YESNOCANCEL), IDNO);
  // Without a script the safe answer: the cancel button.
  host::SafeAnswerProvider safe;
  session.SetAnswerProvider(&safe);
  EXPECT_EQ(MessageBoxW(nullptr, u"Replace it?", nullptr, MB_YESNOCANCEL), IDCANCEL);
  // Put back before `safe` goes out of scope, as the session was given its address.
  session.SetAnswerProvider(&answers);
  EXPECT_EQ(session.Events().Texts("alert").front(),
            "message box: Invalid file due of NewDocumentCommand [answer 1]");
}

}  // namespace
