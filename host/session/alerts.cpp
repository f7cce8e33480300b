/*
 * Turns a plug-in's alert call into a request and obtains the number of the pressed button without
 * waiting for a user. The CAlert methods only fill in the request; Show decides who answers, logs
 * the outcome and records what was shown.
 */
#include "host/session/alerts.h"

#include "host/session/session.h"

namespace host {

namespace {

// With no current session there is nowhere to log, so the cancel-first fallback answers alone.
std::int16_t Show(AlertRequest request) {
  Session* session = Session::Current();
  if (!session) return SafeAlertAnswer(request);
  if (session->AlertsSuppressed()) {
    // Suppression takes the default button rather than the cancel button: a default of 2 answers
    // 2, and 0 or a negative value answers 1. The provider isn't asked and nothing joins the
    // Alerts list.
    const std::int16_t answer = request.defaultButton > 0 ? request.defaultButton : std::int16_t{1};
    session->Events().Add("alert", std::string("suppressed ") + AlertKindName(request.kind) + ": " +
                                       request.message.GetPlatformString() + " [answer " + std::to_string(answer) +
                                       "]");
    return answer;
  }
  const std::int16_t answer = session->Answers().AnswerAlert(request);
  session->Events().Add("alert", std::string(AlertKindName(request.kind)) + ": " +
                                     request.message.GetPlatformString() + " [answer " +
                                     std::to_string(answer) + "]");
  // Comes last because it moves the request, which the log entry above still reads.
  session->Alerts().push_back(ShownAlert{std::move(request), answer});
  return answer;
}

AlertRequest OneButton(AlertKind kind, const PMString& message) {
  AlertRequest r;
  r.kind = kind;
  r.message = message;
  r.buttons = {PMString("OK")};
  return r;
}

}  // namespace

}  // namespace host

std::int16_t CAlert::InformationAlert(const PMString& message) {
  return host::Show(host::OneButton(host::AlertKind::kInformation, message));
}

std::int16_t CAlert::WarningAlert(const PMString& message) {
  return host::Show(host::OneButton(host::AlertKind::kWarning, message));
}

std::int16_t CAlert::ErrorAlert(const PMString& message) {
  return host::Show(host::OneButton(host::AlertKind::kError, message));
}

std::int16_t CAlert::ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
                                const PMString& button3, std::int16_t defaultButton, std::int16_t cancelButton) {
  host::AlertRequest r;
  r.kind = host::AlertKind::kModal;
  r.message = message;
  // An empty caption means no button, so a two-button alert passes an empty third one.
  // CancelButtonOf later checks its range against the resulting count.
  for (const PMString* b : {&button1, &button2, &button3}) {
    if (!b->IsEmpty()) r.buttons.push_back(*b);
  }
  r.defaultButton = defaultButton;
  r.cancelButton = cancelButton;
  return host::Show(std::move(r));
}

void SystemBeep() {
  if (host::Session* session = host::Session::Current()) session->Events().Add("beep", "system beep");
}
