#include "host/session/event_log.h"

#include <cstdio>
#include <ostream>

namespace host {

namespace {

std::string JsonQuoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(u));
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::uint32_t EventLog::KindNumber(std::string_view kind) {
  // Mostly the kind of the event before (commands come in runs).
  if (m_LastKind < m_Kinds.size() && m_Kinds[m_LastKind] == kind) return m_LastKind;
  std::size_t i = 0;
  while (i < m_Kinds.size() && m_Kinds[i] != kind) ++i;
  if (i == m_Kinds.size()) m_Kinds.emplace_back(kind);
  m_LastKind = static_cast<std::uint32_t>(i);
  return m_LastKind;
}

void EventLog::Echo(std::string_view kind, const EventText& text) {
  const std::string line = text.Str();
  if (m_Echo) {
    *m_Echo << std::string(static_cast<std::size_t>(m_Depth) * 2, ' ') << '[' << kind << "] " << line << '\n';
  }
  if (m_Json) {
    *m_Json << "{\"kind\":" << JsonQuoted(kind) << ",\"text\":" << JsonQuoted(line) << ",\"depth\":" << m_Depth
            << "}\n";
  }
}

void EventLog::Add(std::string_view kind, EventText&& text) {
  if (m_Echo || m_Json) Echo(kind, text);
  m_Entries.emplace_back(std::move(text), KindNumber(kind), m_Depth);
}

void EventLog::Add(std::string_view kind, const EventText& text) {
  if (m_Echo || m_Json) Echo(kind, text);
  m_Entries.emplace_back(text, KindNumber(kind), m_Depth);
}

const std::vector<HostEvent>& EventLog::Events() const {
  for (std::size_t i = m_Read.size(); i < m_Entries.size(); ++i) {
    const Entry& e = m_Entries[i];
    m_Read.push_back(HostEvent{m_Kinds[e.kind], e.text.Str(), e.depth});
  }
  return m_Read;
}

std::vector<std::string> EventLog::Texts(std::string_view kind) const {
  std::vector<std::string> out;
  std::size_t number = 0;
  while (number < m_Kinds.size() && m_Kinds[number] != kind) ++number;
  if (number == m_Kinds.size()) return out;
  for (const Entry& e : m_Entries) {
    if (e.kind == number) out.push_back(e.text.Str());
  }
  return out;
}

}  // namespace host
