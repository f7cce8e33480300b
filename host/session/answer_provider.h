#pragma once
// Every answer a user would give (alert buttons now; dialog acts, file
// choices and progress cancels later) comes from an answer provider. Tests
// use the strict scripted one; without a script the safe answer is given.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/values/pm_string.h"

namespace host {

enum class AlertKind { kInformation, kWarning, kError, kModal };

const char* AlertKindName(AlertKind kind);

struct AlertRequest {
  AlertKind kind = AlertKind::kInformation;
  PMString message;
  std::vector<PMString> buttons;     // button 1 first
  std::int16_t defaultButton = 1;
  std::int16_t cancelButton = 0;     // 0: none
};

// An alert as it was shown, with the answer given.
struct ShownAlert {
  AlertRequest request;
  std::int16_t answer = 0;
};

class AnswerProvider {
 public:
  virtual ~AnswerProvider() = default;
  // The button pressed, counted from 1.
  virtual std::int16_t AnswerAlert(const AlertRequest& request) = 0;
};

// The cancel button when there is one, else the default button: never a
// destructive choice nobody made.
std::int16_t SafeAlertAnswer(const AlertRequest& request);

class SafeAnswerProvider : public AnswerProvider {
 public:
  std::int16_t AnswerAlert(const AlertRequest& request) override { return SafeAlertAnswer(request); }
};

// Answers from a script, in order. A request the script does not expect,
// and an expectation left over, is a problem a test reports.
class ScriptedAnswerProvider : public AnswerProvider {
 public:
  // The next alert must be of this kind and contain this text.
  void ExpectAlert(AlertKind kind, std::u16string containing, std::int16_t answer = 1);
  std::int16_t AnswerAlert(const AlertRequest& request) override;

  // Unexpected requests, then expectations never met.
  std::vector<std::string> Problems() const;
  bool Done() const { return m_Expected.empty(); }

 private:
  struct Expectation {
    AlertKind kind;
    std::u16string containing;
    std::int16_t answer;
  };
  std::deque<Expectation> m_Expected;
  std::vector<std::string> m_Unexpected;
};

}  // namespace host
