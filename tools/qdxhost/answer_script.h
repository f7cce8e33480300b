#pragma once
// The answers of a qdxhost run: a script of dialog acts, alert answers and
// chooser answers (--answers FILE), the overwrite choice (--overwrite), and
// what is left: on a terminal the user is asked, otherwise the safe answer
// (an overwrite question without an answer is cancelled, and that is said).
//
// Script lines ('#' starts a comment; texts in double quotes):
//   alert KIND "TEXT IT CONTAINS" BUTTON      KIND: information warning error modal message-box
//   dialog ID            then acts, one a line, up to "end":
//     type WIDGET "TEXT" | tick WIDGET | clear WIDGET | press WIDGET | dismiss
//   folder "TITLE" PATH | folder "TITLE" cancel
//   files "TITLE" PATH... | files "TITLE" cancel
//   cancel-progress-after N
// Numbers may be hexadecimal ("0xb4f01") or a base plus an offset ("0xb4f00+0x01").
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/session/answer_provider.h"

namespace qdxhost {

enum class Overwrite { kAsk, kYes, kNo, kCancel };

class AnswerScript : public host::AnswerProvider {
 public:
  // in: the terminal to ask on (null: none); out: where questions and notes go.
  AnswerScript(Overwrite overwrite, std::istream* terminal, std::ostream& out);

  // Reads a script; false with the line's fault in *error.
  bool Load(std::istream& script, std::string* error);

  std::int16_t AnswerAlert(const host::AlertRequest& request) override;
  host::DialogAct ActInDialog(const host::DialogState& dialog) override;
  void DialogClosed(const host::DialogState& dialog) override;
  std::optional<std::vector<std::string>> Choose(const host::ChooserRequest& request) override;
  bool ProgressCancelled(const host::ProgressState& state) override;

  // Whether the user (or the lack of one) cancelled something.
  bool Cancelled() const { return m_Cancelled; }
  // Answers the script gave that nothing asked for.
  std::vector<std::string> Unused() const;
  // Every state a dialog was in when an act was asked for, in order.
  const std::vector<host::DialogState>& Seen() const { return m_Seen; }

 private:
  struct Entry {
    std::string kind;  // "alert", "dialog", "folder", "files"
    host::AlertKind alert = host::AlertKind::kInformation;
    std::u16string text;
    std::int16_t button = 1;
    std::int32_t dialog = 0;
    std::deque<host::DialogAct> acts;
    std::optional<std::vector<std::string>> chosen;
  };
  std::optional<Entry> Take(const std::string& kind);

  Overwrite m_Overwrite;
  std::istream* m_Terminal;
  std::ostream& m_Out;
  std::deque<Entry> m_Entries;
  std::optional<Entry> m_InDialog;
  std::vector<host::DialogState> m_Seen;
  std::int32_t m_CancelAfter = -1;
  std::int32_t m_ProgressQueries = 0;
  bool m_Cancelled = false;
};

// "Yes/No/Cancel" with the cancel button third: what an overwrite question looks like.
bool IsOverwriteQuestion(const host::AlertRequest& request);

}  // namespace qdxhost
