#pragma once
// Every answer a user would give (alert buttons, acts in a dialog, folder and
// file choices, a cancel of a progress bar) comes from an answer provider.
// Tests use the strict scripted one; without a script the safe answer is
// given: the cancel button, no act (the dialog is cancelled), no choice, no
// cancel of a progress.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/values/pm_string.h"

namespace host {

// kMessageBox: the OS message box the plug-ins call besides the host's alerts.
enum class AlertKind { kInformation, kWarning, kError, kModal, kMessageBox };

const char* AlertKindName(AlertKind kind);

struct AlertRequest {
  AlertKind kind = AlertKind::kInformation;
  PMString message;
  std::vector<PMString> buttons;     // button 1 first
  std::int16_t defaultButton = 1;
  // The modal alert's sixth value: the cancel button when it names one of the
  // buttons (the plug-ins also pass an icon number there, recorded as given).
  std::int16_t cancelButton = 0;     // 0: none
};

// An alert as it was shown, with the answer given.
struct ShownAlert {
  AlertRequest request;
  std::int16_t answer = 0;
};

// A dialog as a user sees it when asked to act.
struct DialogWidgetState {
  std::uint32_t id = 0;
  std::string kind;  // "button", "ok", "cancel", "checkbox", "tristate-button", "text", "static"
  std::u16string label;
  bool enabled = true;
  std::u16string text;     // a text box
  std::int32_t state = 0;  // a checkbox: 0 off, 1 mixed, 2 on
};
struct DialogState {
  std::int32_t id = 0;  // resource ID
  std::u16string title;
  std::vector<DialogWidgetState> widgets;
  const DialogWidgetState* Find(std::uint32_t widget) const;
};

// One act of a user in a dialog. Typing notifies nobody; ticking a box and
// pressing a button notify the widget's observers once.
struct DialogAct {
  enum class Kind { kType, kCheck, kPress, kDismiss };
  Kind kind = Kind::kDismiss;
  std::uint32_t widget = 0;
  std::u16string text;
  bool on = false;
  static DialogAct Type(std::uint32_t w, std::u16string t) { return {Kind::kType, w, std::move(t), false}; }
  static DialogAct Check(std::uint32_t w, bool on) { return {Kind::kCheck, w, {}, on}; }
  static DialogAct Press(std::uint32_t w) { return {Kind::kPress, w, {}, false}; }
  // Closes the dialog as the window's close box does: no notification.
  static DialogAct Dismiss() { return {}; }
};
std::string DescribeAct(const DialogAct& act);

enum class ChooserKind { kFolder, kFiles };
struct ChooserRequest {
  ChooserKind kind = ChooserKind::kFolder;
  std::u16string title;
  std::u16string filter;     // files: "Book (*.indb)"
  std::u16string extension;  // files: "indb"
};

struct ProgressState {
  std::u16string title;
  std::u16string task;
  std::int32_t position = 0;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
};

class AnswerProvider {
 public:
  virtual ~AnswerProvider() = default;
  // The button pressed, counted from 1.
  virtual std::int16_t AnswerAlert(const AlertRequest& request) = 0;
  // The next act in an open dialog; asked again until the dialog closes.
  virtual DialogAct ActInDialog(const DialogState&) { return DialogAct::Dismiss(); }
  // The dialog asked about is closed.
  virtual void DialogClosed(const DialogState&) {}
  // The chosen paths (UTF-8); none: cancelled.
  virtual std::optional<std::vector<std::string>> Choose(const ChooserRequest&) { return std::nullopt; }
  virtual bool ProgressCancelled(const ProgressState&) { return false; }
};

// The cancel button when there is one (the sixth value when it names a
// button, else the button labelled "Cancel"), else the default button: never
// a destructive choice nobody made.
std::int16_t SafeAlertAnswer(const AlertRequest& request);
// That cancel button; 0 when the alert has none.
std::int16_t CancelButtonOf(const AlertRequest& request);

class SafeAnswerProvider : public AnswerProvider {
 public:
  std::int16_t AnswerAlert(const AlertRequest& request) override { return SafeAlertAnswer(request); }
};

// Answers from a script, in order: alerts, dialogs and choosers share one
// queue. A request the script does not expect, and an expectation left over,
// is a problem a test reports. Progress bars are not part of the queue: they
// are cancelled once the given number of queries has been answered.
class ScriptedAnswerProvider : public AnswerProvider {
 public:
  // The next alert must be of this kind and contain this text.
  void ExpectAlert(AlertKind kind, std::u16string containing, std::int16_t answer = 1);
  // The next dialog must have this resource ID; the acts are done in order.
  // When they are used up and the dialog is still open, that is a problem
  // and the dialog is dismissed.
  void ExpectDialog(std::int32_t id, std::vector<DialogAct> acts);
  // The next chooser must be of this kind and have this title; none cancels.
  void ExpectChooser(ChooserKind kind, std::u16string title, std::optional<std::vector<std::string>> answer);
  // The progress bars say "cancelled" from the (n+1)th query on; -1 never.
  void CancelProgressAfter(std::int32_t queries) { m_CancelAfter = queries; }

  std::int16_t AnswerAlert(const AlertRequest& request) override;
  DialogAct ActInDialog(const DialogState& dialog) override;
  void DialogClosed(const DialogState& dialog) override;
  std::optional<std::vector<std::string>> Choose(const ChooserRequest& request) override;
  bool ProgressCancelled(const ProgressState& state) override;

  // Unexpected requests, then expectations never met.
  std::vector<std::string> Problems() const;
  bool Done() const { return m_Expected.empty(); }

 private:
  struct Expectation {
    enum class Kind { kAlert, kDialog, kChooser } kind = Kind::kAlert;
    AlertKind alert = AlertKind::kInformation;
    std::u16string text;  // alert: contained; chooser: the title
    std::int16_t answer = 0;
    std::int32_t dialog = 0;
    std::deque<DialogAct> acts;
    ChooserKind chooser = ChooserKind::kFolder;
    std::optional<std::vector<std::string>> chosen;
  };
  static std::string Describe(const Expectation& e);

  std::deque<Expectation> m_Expected;
  std::vector<std::string> m_Unexpected;
  std::optional<Expectation> m_InDialog;  // the dialog being acted in
  std::int32_t m_CancelAfter = -1;
  std::int32_t m_ProgressQueries = 0;
};

}  // namespace host
