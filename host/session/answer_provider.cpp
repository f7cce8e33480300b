/*
 * Answers alerts, dialogs and choosers from a script queued beforehand, and holds the helpers that
 * name alert kinds and pick a fallback button. Only the front expectation is compared with what
 * arrives; a mismatch is noted, gets a dismissing or fallback answer, and leaves the queue
 * unchanged. A matching dialog leaves the queue and supplies its acts one by one until
 * DialogClosed. Problems finally reports both the surprises and the expectations never met.
 */
#include "host/session/answer_provider.h"

#include <cstdio>

#include "platform/win/unicode.h"

namespace host {

const char* AlertKindName(AlertKind kind) {
  switch (kind) {
    case AlertKind::kInformation:
      return "information";
    case AlertKind::kWarning:
      return "warning";
    case AlertKind::kError:
      return "error";
    case AlertKind::kModal:
      return "modal";
    case AlertKind::kMessageBox:
      return "message box";
  }
  return "alert";
}

// Returns a button number from 1, or 0 for none. An explicit cancel button counts if it lies
// within the list, or if no buttons are listed; otherwise a button captioned exactly "Cancel" is
// sought. With "Save" and "Cancel", a cancelButton of 0 or 3 gives 2.
std::int16_t CancelButtonOf(const AlertRequest& request) {
  const auto count = static_cast<std::int16_t>(request.buttons.size());
  if (request.cancelButton > 0 && (count == 0 || request.cancelButton <= count)) return request.cancelButton;
  for (std::int16_t i = 0; i < count; ++i) {
    if (request.buttons[static_cast<std::size_t>(i)] == PMString("Cancel")) return static_cast<std::int16_t>(i + 1);
  }
  return 0;
}

// Cancelling comes first, then the default, then button 1; a 0 from CancelButtonOf reads as false
// here. An alert with just "OK" and a default of 0 answers 1.
std::int16_t SafeAlertAnswer(const AlertRequest& request) {
  if (const std::int16_t cancel = CancelButtonOf(request)) return cancel;
  return request.defaultButton > 0 ? request.defaultButton : std::int16_t{1};
}

// The pointer leads into the widgets vector, so it lasts only while that vector is unchanged.
const DialogWidgetState* DialogState::Find(std::uint32_t widget) const {
  for (const DialogWidgetState& w : widgets) {
    if (w.id == widget) return &w;
  }
  return nullptr;
}

std::string DescribeAct(const DialogAct& act) {
  // Widget IDs are written in upper-case hex without padding: 255 becomes 0xFF.
  const std::string widget = "0x" + [&] {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", act.widget);
    return std::string(buf);
  }();
  switch (act.kind) {
    case DialogAct::Kind::kType:
      return "type \"" + win::Utf16ToUtf8(act.text) + "\" into " + widget;
    case DialogAct::Kind::kCheck:
      return std::string(act.on ? "tick " : "clear ") + widget;
    case DialogAct::Kind::kPress:
      return "press " + widget;
    case DialogAct::Kind::kDismiss:
      return "dismiss";
  }
  return "act";
}

void ScriptedAnswerProvider::ExpectAlert(AlertKind kind, std::u16string containing, std::int16_t answer) {
  Expectation e;
  e.kind = Expectation::Kind::kAlert;
  e.alert = kind;
  e.text = std::move(containing);
  e.answer = answer;
  m_Expected.push_back(std::move(e));
}

void ScriptedAnswerProvider::ExpectDialog(std::int32_t id, std::vector<DialogAct> acts) {
  Expectation e;
  e.kind = Expectation::Kind::kDialog;
  e.dialog = id;
  e.acts.assign(acts.begin(), acts.end());
  m_Expected.push_back(std::move(e));
}

void ScriptedAnswerProvider::ExpectChooser(ChooserKind kind, std::u16string title,
                                           std::optional<std::vector<std::string>> answer) {
  Expectation e;
  e.kind = Expectation::Kind::kChooser;
  e.chooser = kind;
  e.text = std::move(title);
  // An answer of nullopt scripts a chooser that yields no choice; unlike an unexpected chooser, it
  // leaves no problem behind.
  e.chosen = std::move(answer);
  m_Expected.push_back(std::move(e));
}

std::string ScriptedAnswerProvider::Describe(const Expectation& e) {
  switch (e.kind) {
    case Expectation::Kind::kAlert:
      return std::string(AlertKindName(e.alert)) + " alert never came: " + win::Utf16ToUtf8(e.text);
    case Expectation::Kind::kDialog:
      return "dialog " + std::to_string(e.dialog) + " never came";
    case Expectation::Kind::kChooser:
      return std::string(e.chooser == ChooserKind::kFolder ? "folder" : "file") +
             " chooser never came: " + win::Utf16ToUtf8(e.text);
  }
  return "answer";
}

std::int16_t ScriptedAnswerProvider::AnswerAlert(const AlertRequest& request) {
  const std::u16string& text = request.message.GetUTF16();
  // The kind must be equal, but the expected text need only occur somewhere in the message. If a
  // warning is expected and an error comes first, the error is noted and the warning stays in
  // front for the next alert.
  if (!m_Expected.empty() && m_Expected.front().kind == Expectation::Kind::kAlert &&
      m_Expected.front().alert == request.kind &&
      text.find(m_Expected.front().text) != std::u16string::npos) {
    const std::int16_t answer = m_Expected.front().answer;
    m_Expected.pop_front();
    return answer;
  }
  m_Unexpected.push_back(std::string("unexpected ") + AlertKindName(request.kind) +
                         " alert: " + win::Utf16ToUtf8(text));
  return SafeAlertAnswer(request);
}

DialogAct ScriptedAnswerProvider::ActInDialog(const DialogState& dialog) {
  // An empty m_InDialog means this is the first question from a dialog, and only then is its ID
  // compared with the script.
  if (!m_InDialog) {
    if (m_Expected.empty() || m_Expected.front().kind != Expectation::Kind::kDialog ||
        m_Expected.front().dialog != dialog.id) {
      m_Unexpected.push_back("unexpected dialog " + std::to_string(dialog.id));
      return DialogAct::Dismiss();
    }
    m_InDialog = std::move(m_Expected.front());
    m_Expected.pop_front();
  }
  // A script should end with an act that closes the dialog; when the acts run out first, each
  // further question is noted and answered with a dismissal.
  if (m_InDialog->acts.empty()) {
    m_Unexpected.push_back("dialog " + std::to_string(dialog.id) + " still open after its acts");
    return DialogAct::Dismiss();
  }
  DialogAct act = std::move(m_InDialog->acts.front());
  m_InDialog->acts.pop_front();
  return act;
}

// Each act left over becomes a problem: three scripted and one used gives two. The reset is needed
// so that the next dialog is matched against the queue instead of continuing this one.
void ScriptedAnswerProvider::DialogClosed(const DialogState& dialog) {
  if (!m_InDialog) return;
  for (const DialogAct& act : m_InDialog->acts)
    m_Unexpected.push_back("dialog " + std::to_string(dialog.id) + " closed before: " + DescribeAct(act));
  m_InDialog.reset();
}

std::optional<std::vector<std::string>> ScriptedAnswerProvider::Choose(const ChooserRequest& request) {
  // Here the title must match as a whole, not in part as with alerts.
  if (!m_Expected.empty() && m_Expected.front().kind == Expectation::Kind::kChooser &&
      m_Expected.front().chooser == request.kind && m_Expected.front().text == request.title) {
    auto answer = std::move(m_Expected.front().chosen);
    m_Expected.pop_front();
    return answer;
  }
  m_Unexpected.push_back(std::string("unexpected ") + (request.kind == ChooserKind::kFolder ? "folder" : "file") +
                         " chooser: " + win::Utf16ToUtf8(request.title));
  return std::nullopt;
}

bool ScriptedAnswerProvider::ProgressCancelled(const ProgressState&) {
  // A negative limit never cancels and leaves the counter alone. With a limit of 2, the first two
  // queries see 0 and 1 and go on; the third sees 2 and cancels, as do later ones.
  return m_CancelAfter >= 0 && m_ProgressQueries++ >= m_CancelAfter;
}

// Clears nothing, so it can be called repeatedly. Acts of a dialog still open are missing from the
// result until DialogClosed notes them.
std::vector<std::string> ScriptedAnswerProvider::Problems() const {
  std::vector<std::string> out = m_Unexpected;
  for (const Expectation& e : m_Expected) out.push_back("expected " + Describe(e));
  return out;
}

}  // namespace host
