#include "host/session/answer_provider.h"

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
  }
  return "alert";
}

std::int16_t SafeAlertAnswer(const AlertRequest& request) {
  if (request.cancelButton > 0) return request.cancelButton;
  return request.defaultButton > 0 ? request.defaultButton : std::int16_t{1};
}

void ScriptedAnswerProvider::ExpectAlert(AlertKind kind, std::u16string containing, std::int16_t answer) {
  m_Expected.push_back(Expectation{kind, std::move(containing), answer});
}

std::int16_t ScriptedAnswerProvider::AnswerAlert(const AlertRequest& request) {
  const std::u16string& text = request.message.GetUTF16();
  if (!m_Expected.empty() && m_Expected.front().kind == request.kind &&
      text.find(m_Expected.front().containing) != std::u16string::npos) {
    const std::int16_t answer = m_Expected.front().answer;
    m_Expected.pop_front();
    return answer;
  }
  m_Unexpected.push_back(std::string("unexpected ") + AlertKindName(request.kind) +
                         " alert: " + win::Utf16ToUtf8(text));
  return SafeAlertAnswer(request);
}

std::vector<std::string> ScriptedAnswerProvider::Problems() const {
  std::vector<std::string> out = m_Unexpected;
  for (const Expectation& e : m_Expected) {
    out.push_back(std::string("expected ") + AlertKindName(e.kind) +
                  " alert never came: " + win::Utf16ToUtf8(e.containing));
  }
  return out;
}

}  // namespace host
