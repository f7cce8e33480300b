/*
 * Turns an OS message box into an alert request, has the session's answer provider choose a
 * button, and returns that button's ID.
 */
#include "host/ui/message_box.h"

#include "host/session/alerts.h"
#include "host/session/session.h"

int MessageBoxW(HWND, const WCHAR* text, const WCHAR* caption, UINT type) {
  host::AlertRequest r;
  r.kind = host::AlertKind::kMessageBox;
  r.message = PMString(text ? text : u"");
  r.message.SetTranslatable(kFalse);
  std::vector<int> results;
  // Only the low four bits choose the buttons; other flags in type change nothing, and an unlisted
  // value gets a single OK.
  switch (type & 0xF) {
    case MB_OKCANCEL:
      r.buttons = {PMString("OK"), PMString("Cancel")};
      results = {IDOK, IDCANCEL};
      r.cancelButton = 2;
      break;
    case MB_YESNOCANCEL:
      r.buttons = {PMString("Yes"), PMString("No"), PMString("Cancel")};
      results = {IDYES, IDNO, IDCANCEL};
      r.cancelButton = 3;
      break;
    case MB_YESNO:
      r.buttons = {PMString("Yes"), PMString("No")};
      results = {IDYES, IDNO};
      break;
    default:
      r.buttons = {PMString("OK")};
      results = {IDOK};
      break;
  }
  host::Session* session = host::Session::Current();
  std::int16_t answer = host::SafeAlertAnswer(r);
  if (session) {
    answer = session->Answers().AnswerAlert(r);
    session->Events().Add("alert", std::string("message box") + (caption ? " \"" + PMString(caption).GetPlatformString() + "\"" : std::string()) +
                                       ": " + r.message.GetPlatformString() + " [answer " + std::to_string(answer) + "]");
    session->Alerts().push_back(host::ShownAlert{r, answer});
  }
  // Answers count from 1, in step with results: 3 for Yes/No/Cancel gives IDCANCEL. One out of
  // range, such as 3 for Yes/No, becomes the first button, IDYES.
  if (answer < 1 || static_cast<std::size_t>(answer) > results.size()) answer = 1;
  return results[static_cast<std::size_t>(answer - 1)];
}
