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

void EventLog::Add(std::string kind, std::string text) {
  if (m_Echo) {
    *m_Echo << std::string(static_cast<std::size_t>(m_Depth) * 2, ' ') << '[' << kind << "] " << text
            << '\n';
  }
  if (m_Json) {
    *m_Json << "{\"kind\":" << JsonQuoted(kind) << ",\"text\":" << JsonQuoted(text)
            << ",\"depth\":" << m_Depth << "}\n";
  }
  m_Events.push_back(HostEvent{std::move(kind), std::move(text), m_Depth});
}

std::vector<std::string> EventLog::Texts(std::string_view kind) const {
  std::vector<std::string> out;
  for (const HostEvent& e : m_Events) {
    if (e.kind == kind) out.push_back(e.text);
  }
  return out;
}

}  // namespace host
