/*
 * Keeps a progress bar's title, task and position, and reports its steps to the current session's
 * event log and, if it has one, its terminal line. The constructor opens the line, the setters
 * redraw it and the destructor ends it. Without a current session the bar still keeps its state
 * but reports nothing.
 */
#include "host/ui/progress_bar.h"

#include <ostream>

#include "platform/win/unicode.h"

namespace {

std::string Utf8(const std::u16string& t) { return win::Utf16ToUtf8(t); }

void Log(const std::string& text) {
  if (host::Session* s = host::Session::Current()) s->Events().Add("progress", text);
}

void Show(const host::ProgressState& state, bool end) {
  host::Session* s = host::Session::Current();
  host::ProgressDisplay* display = s ? s->FindPart<host::ProgressDisplay>() : nullptr;
  if (!display || !display->terminal) return;
  std::ostream& out = *display->terminal;
  // The carriage return and erase-line sequence let each redraw replace the last. Numbers count
  // from the minimum: a range of 5 to 15 at position 8 shows "3 of 10".
  out << "\r\x1b[2K" << Utf8(state.title) << ": " << (state.position - state.minimum) << " of "
      << (state.maximum - state.minimum) << (state.task.empty() ? "" : "  ") << Utf8(state.task);
  if (end) out << '\n';
  out.flush();
}

}  // namespace

BaseProgressBar::BaseProgressBar(const PMString& title, std::int32_t minimum, std::int32_t maximum) {
  PMString t = title;
  t.Translate();
  m_State.title = t.GetUTF16();
  m_State.minimum = minimum;
  m_State.maximum = maximum;
  m_State.position = minimum;
  Log("\"" + Utf8(m_State.title) + "\" from " + std::to_string(minimum) + " to " + std::to_string(maximum));
  Show(m_State, false);
}

// An aborted bar has logged its end already, so only the terminal line is finished here.
BaseProgressBar::~BaseProgressBar() {
  if (!m_Aborted) Log("\"" + Utf8(m_State.title) + "\" ends at " + std::to_string(m_State.position));
  Show(m_State, true);
}

void BaseProgressBar::SetTaskText(const PMString& text, bool16 translate) {
  PMString t = text;
  if (translate) t.Translate();
  m_State.task = t.GetUTF16();
  Log("task: " + Utf8(m_State.task));
  Show(m_State, false);
}

void BaseProgressBar::SetPosition(std::int32_t position) {
  m_State.position = position;
  Log("position " + std::to_string(position) + " of " + std::to_string(m_State.maximum));
  Show(m_State, false);
}

// The provider is asked until it first says yes; after that the stored answer is returned.
bool16 BaseProgressBar::WasCancelled(bool16) {
  if (!m_Cancelled) {
    host::Session* s = host::Session::Current();
    if (s && s->Answers().ProgressCancelled(m_State)) {
      m_Cancelled = true;
      Log("\"" + Utf8(m_State.title) + "\" cancelled at " + std::to_string(m_State.position));
    }
  }
  return m_Cancelled ? kTrue : kFalse;
}

// Changes only what the destructor logs; WasCancelled does not look at it.
void BaseProgressBar::Abort() {
  m_Aborted = true;
  Log("\"" + Utf8(m_State.title) + "\" aborted");
}

RangeProgressBar::RangeProgressBar(const PMString& title, std::int32_t minimum, std::int32_t maximum, bool16,
                                   bool16, void*, std::int32_t)
    : BaseProgressBar(title, minimum, maximum) {}
