#pragma once
// What the session did that a user would see or a test would check: alerts,
// commands, documents opened and saved, and later menus, signals, progress.
// Readable lines, optionally echoed as they come.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct HostEvent {
  std::string kind;        // "alert", "command", "document", "error", ...
  std::string text;        // one readable line
  std::int32_t depth = 0;  // command nesting when it happened
};

class EventLog {
 public:
  void Add(std::string kind, std::string text);
  const std::vector<HostEvent>& Events() const { return m_Events; }
  std::vector<std::string> Texts(std::string_view kind) const;
  void Clear() { m_Events.clear(); }

  // Readable lines ("[kind] text", indented by depth) go to stream as they come; null stops.
  void EchoTo(std::ostream* stream) { m_Echo = stream; }
  // One JSON object per line: {"kind":..., "text":..., "depth":...}; null stops.
  void JsonLinesTo(std::ostream* stream) { m_Json = stream; }

  void SetDepth(std::int32_t depth) { m_Depth = depth; }
  std::int32_t Depth() const { return m_Depth; }

 private:
  std::vector<HostEvent> m_Events;
  std::ostream* m_Echo = nullptr;
  std::ostream* m_Json = nullptr;
  std::int32_t m_Depth = 0;
};

}  // namespace host
