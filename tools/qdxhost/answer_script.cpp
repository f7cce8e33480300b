/*
 * Answers the host's alerts, dialogs, choosers and progress queries in a command-line run. Load
 * turns a script into a queue of entries, and each question may use only the entry at the front,
 * so the script must follow the order in which the questions come. A dialog's entry is moved out
 * of the queue and gives one act per call until DialogClosed. A question without a matching entry
 * falls back to the overwrite choice, the terminal or a cancelling answer, and m_Cancelled records
 * many of these cancellations for the caller.
 */
#include "tools/qdxhost/answer_script.h"

#include <istream>
#include <ostream>
#include <sstream>

#include "platform/win/unicode.h"

namespace qdxhost {

namespace {

// Splits a line into words; a word in double quotes may hold blanks ("\"" and "\\" escape).
bool Words(const std::string& line, std::vector<std::string>* out) {
  out->clear();
  std::size_t i = 0;
  while (i < line.size()) {
    // A carriage return counts as a blank, so scripts with CRLF line ends read the same.
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // A # starts a comment only where a word could start; inside a word, as in a#b, it is an
    // ordinary character.
    if (line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        // The backslash is dropped and the next character taken as it is, so an escaped quote does
        // not end the word. Outside quotes a backslash has no special meaning.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        w.push_back(line[i++]);
      }
      if (i >= line.size()) return false;
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w.push_back(line[i++]);
    }
    // Quotes leave no mark on the word, and "" gives an empty word that still counts as an
    // argument.
    out->push_back(std::move(w));
  }
  return true;
}

// Reads a number or a sum joined by "+", so 0xb4f00+0x04 gives 0xB4F04. Returns false, with value
// untouched, for text that is not a number.
bool Number(const std::string& text, std::uint32_t* value) {
  std::uint64_t total = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t used = 0;
    try {
      // Base 0 lets the prefix decide: 0x is hexadecimal, a leading 0 octal, anything else
      // decimal. Parsing stops at the "+", and used tells how far it came.
      total += std::stoull(text.substr(i), &used, 0);
    } catch (const std::exception&) {
      return false;
    }
    // Checked after each term, so 0xFFFFFFFF+1 is refused instead of being cut to 32 bits.
    if (total > 0xFFFFFFFFu) return false;
    i += used;
    if (i < text.size()) {
      // Only a "+" with something after it may follow a term; "12x" and "12+" both fail.
      if (text[i] != '+' || i + 1 == text.size()) return false;
      ++i;
    }
  }
  // The loop does not run for an empty text, so that case is refused here.
  if (text.empty()) return false;
  *value = static_cast<std::uint32_t>(total);
  return true;
}

std::optional<host::AlertKind> AlertKindFrom(const std::string& w) {
  if (w == "information") return host::AlertKind::kInformation;
  if (w == "warning") return host::AlertKind::kWarning;
  if (w == "error") return host::AlertKind::kError;
  if (w == "modal") return host::AlertKind::kModal;
  if (w == "message-box") return host::AlertKind::kMessageBox;
  return std::nullopt;
}

}  // namespace

// The button count is tested first because the texts are then read by index. The message itself
// plays no part.
bool IsOverwriteQuestion(const host::AlertRequest& r) {
  return r.kind == host::AlertKind::kModal && r.buttons.size() == 3 && r.buttons[0] == PMString("Yes") &&
         r.buttons[1] == PMString("No") && r.buttons[2] == PMString("Cancel");
}

AnswerScript::AnswerScript(Overwrite overwrite, std::istream* terminal, std::ostream& out)
    : m_Overwrite(overwrite), m_Terminal(terminal), m_Out(out) {}

bool AnswerScript::Load(std::istream& script, std::string* error) {
  std::string line;
  std::vector<std::string> w;
  int number = 0;
  // Holds the dialog whose "end" has not been read yet; while it is set, each line is taken as an
  // act and not as a new entry.
  std::optional<Entry> dialog;
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(script, line)) {
    ++number;
    if (!Words(line, &w)) return fail("a text without its closing quote");
    if (w.empty()) continue;
    if (dialog) {
      std::uint32_t widget = 0;
      // "end" and "dismiss" carry no widget number, so they must be tested before the check that
      // demands one.
      if (w[0] == "end" && w.size() == 1) {
        m_Entries.push_back(std::move(*dialog));
        dialog.reset();
      } else if (w[0] == "dismiss" && w.size() == 1) {
        dialog->acts.push_back(host::DialogAct::Dismiss());
      } else if (w.size() < 2 || !Number(w[1], &widget)) {
        return fail("an act needs a widget number");
      } else if (w[0] == "type" && w.size() == 3) {
        dialog->acts.push_back(host::DialogAct::Type(widget, win::Utf8ToUtf16(w[2])));
      } else if ((w[0] == "tick" || w[0] == "clear") && w.size() == 2) {
        // Tick and clear are one act with a different state: true for tick, false for clear.
        dialog->acts.push_back(host::DialogAct::Check(widget, w[0] == "tick"));
      } else if (w[0] == "press" && w.size() == 2) {
        dialog->acts.push_back(host::DialogAct::Press(widget));
      } else {
        return fail("unknown act \"" + w[0] + "\"");
      }
      continue;
    }
    Entry e;
    e.kind = w[0];
    std::uint32_t n = 0;
    if (w[0] == "alert") {
      // The word count is tested before any word is used, so a short line fails here instead of
      // reading past the end.
      const auto kind = w.size() == 4 ? AlertKindFrom(w[1]) : std::nullopt;
      if (!kind || !Number(w[3], &n) || n < 1 || n > 3) return fail("alert KIND \"TEXT\" BUTTON (1 to 3)");
      e.alert = *kind;
      e.text = win::Utf8ToUtf16(w[2]);
      e.button = static_cast<std::int16_t>(n);
      m_Entries.push_back(std::move(e));
    } else if (w[0] == "dialog") {
      if (w.size() != 2 || !Number(w[1], &n) || n > 0x7FFFFFFF) return fail("dialog ID");
      e.dialog = static_cast<std::int32_t>(n);
      // The entry joins the queue only at its "end", so a dialog is never queued with half its
      // acts.
      dialog = std::move(e);
    } else if (w[0] == "folder" || w[0] == "files") {
      if (w.size() < 3 || (w[0] == "folder" && w.size() != 3)) return fail(w[0] + " \"TITLE\" PATH or cancel");
      e.text = win::Utf8ToUtf16(w[1]);
      // Only a lone cancel leaves the choice without a value. A files line may name several paths;
      // a folder line has passed the check for exactly one.
      if (!(w.size() == 3 && w[2] == "cancel")) e.chosen = std::vector<std::string>(w.begin() + 2, w.end());
      m_Entries.push_back(std::move(e));
    } else if (w[0] == "cancel-progress-after") {
      // The upper limit keeps the number from turning negative in 32 signed bits, since a negative
      // limit means no cancelling. A later line of this kind replaces an earlier one.
      if (w.size() != 2 || !Number(w[1], &n) || n > 0x7FFFFFFF) return fail("cancel-progress-after N");
      m_CancelAfter = static_cast<std::int32_t>(n);
    } else {
      return fail("unknown line \"" + w[0] + "\"");
    }
  }
  if (dialog) return fail("dialog " + std::to_string(dialog->dialog) + " has no \"end\"");
  return true;
}

// Looks at the front entry only. One of another kind stays where it is and holds back all entries
// behind it.
std::optional<AnswerScript::Entry> AnswerScript::Take(const std::string& kind) {
  if (m_Entries.empty() || m_Entries.front().kind != kind) return std::nullopt;
  Entry e = std::move(m_Entries.front());
  m_Entries.pop_front();
  return e;
}

std::int16_t AnswerScript::AnswerAlert(const host::AlertRequest& request) {
  const std::u16string& text = request.message.GetUTF16();
  // The script is asked before the overwrite choice, so a scripted alert wins over it. The entry's
  // text needs to be only a part of the message.
  if (!m_Entries.empty() && m_Entries.front().kind == "alert" && m_Entries.front().alert == request.kind &&
      text.find(m_Entries.front().text) != std::u16string::npos) {
    const std::int16_t answer = Take("alert")->button;
    // A scripted press of the cancel button counts as a cancelled run, just like a cancel from the
    // overwrite choice.
    if (answer == host::CancelButtonOf(request) && answer != 0) m_Cancelled = true;
    return answer;
  }
  if (IsOverwriteQuestion(request)) {
    switch (m_Overwrite) {
      case Overwrite::kYes: return 1;
      case Overwrite::kNo: return 2;
      case Overwrite::kCancel:
        m_Cancelled = true;
        return 3;
      case Overwrite::kAsk:
        break;
    }
    if (m_Terminal) {
      m_Out << request.message.GetPlatformString() << " [y]es, [n]o, [c]ancel: " << std::flush;
      std::string reply;
      // Only the first letter counts. An empty line, the end of the input or any other letter is
      // taken as cancel, so nothing is replaced without a clear yes.
      if (std::getline(*m_Terminal, reply) && !reply.empty()) {
        if (reply[0] == 'y' || reply[0] == 'Y') return 1;
        if (reply[0] == 'n' || reply[0] == 'N') return 2;
      }
      m_Cancelled = true;
      return 3;
    }
    m_Out << "qdxhost: \"" << request.message.GetPlatformString()
          << "\" was answered Cancel: no terminal to ask on and no --overwrite\n";
    m_Cancelled = true;
    return 3;
  }
  // Other alerts get the host's own choice of answer; here nothing is written and the run is not
  // marked as cancelled.
  return host::SafeAlertAnswer(request);
}

host::DialogAct AnswerScript::ActInDialog(const host::DialogState& dialog) {
  m_Seen.push_back(dialog);
  // The dialog's ID is compared only when its entry is taken. Later calls go on with the same
  // entry, so DialogClosed must come before the next dialog asks.
  if (!m_InDialog) {
    if (m_Entries.empty() || m_Entries.front().kind != "dialog" || m_Entries.front().dialog != dialog.id) {
      m_Out << "qdxhost: dialog " << dialog.id << " (" << win::Utf16ToUtf8(dialog.title)
            << ") has no answers and is cancelled\n";
      m_Cancelled = true;
      return host::DialogAct::Dismiss();
    }
    m_InDialog = Take("dialog");
  }
  // A further request after the last act means the dialog did not close, and without a dismissal
  // the same question would come again.
  if (m_InDialog->acts.empty()) {
    m_Out << "qdxhost: dialog " << dialog.id << " is still open after its acts and is cancelled\n";
    m_Cancelled = true;
    return host::DialogAct::Dismiss();
  }
  host::DialogAct act = std::move(m_InDialog->acts.front());
  m_InDialog->acts.pop_front();
  return act;
}

// Acts not yet used are dropped with the entry, and Unused does not report them because the entry
// has already left the queue.
void AnswerScript::DialogClosed(const host::DialogState&) { m_InDialog.reset(); }

std::optional<std::vector<std::string>> AnswerScript::Choose(const host::ChooserRequest& request) {
  const std::string kind = request.kind == host::ChooserKind::kFolder ? "folder" : "files";
  // A chooser's title must match in full, unlike the text of an alert.
  if (!m_Entries.empty() && m_Entries.front().kind == kind && m_Entries.front().text == request.title)
    return Take(kind)->chosen;
  m_Out << "qdxhost: the " << (kind == "folder" ? "folder" : "file") << " chooser \""
        << win::Utf16ToUtf8(request.title) << "\" has no answer and is cancelled\n";
  // No value means cancelled to the host; m_Cancelled is left as it was.
  return std::nullopt;
}

bool AnswerScript::ProgressCancelled(const host::ProgressState&) {
  // The count is compared before it is raised, so a limit of 2 lets two queries pass and cancels
  // from the third on. A limit of 0 cancels at the first.
  if (m_CancelAfter >= 0 && m_ProgressQueries++ >= m_CancelAfter) {
    m_Cancelled = true;
    return true;
  }
  return false;
}

// Names what is still queued, a dialog by its ID and other entries by their text, for example
// dialog 720 or folder "Other".
std::vector<std::string> AnswerScript::Unused() const {
  std::vector<std::string> out;
  for (const Entry& e : m_Entries)
    out.push_back(e.kind + (e.kind == "dialog" ? " " + std::to_string(e.dialog) : " \"" + win::Utf16ToUtf8(e.text) + "\""));
  return out;
}

}  // namespace qdxhost
