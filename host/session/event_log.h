#pragma once
// What the session did that a user would see or a test would check: alerts,
// commands, documents opened and saved, and later menus, signals, progress.
// Readable lines, optionally echoed as they come.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/event_text.h"

namespace host {

struct HostEvent {
  std::string kind;        // "alert", "command", "document", "error", ...
  std::string text;        // one readable line
  std::int32_t depth = 0;  // command nesting when it happened
};

class EventLog {
 public:
  void Add(std::string_view kind, EventText&& text);
  void Add(std::string_view kind, const EventText& text);
  // The events with their texts written out (a copy made when first asked
  // for and kept; each later call adds what came since).
  const std::vector<HostEvent>& Events() const;
  std::vector<std::string> Texts(std::string_view kind) const;
  void Clear() {
    m_Entries.clear();
    m_Read.clear();
  }

  // Readable lines ("[kind] text", indented by depth) go to stream as they come; null stops.
  void EchoTo(std::ostream* stream) { m_Echo = stream; }
  // One JSON object per line: {"kind":..., "text":..., "depth":...}; null stops.
  void JsonLinesTo(std::ostream* stream) { m_Json = stream; }

  void SetDepth(std::int32_t depth) { m_Depth = depth; }
  std::int32_t Depth() const { return m_Depth; }

 private:
  // An event as logged; its kind one of the few the session uses, by number.
  struct Entry {
    template <class T>
    Entry(T&& t, std::uint32_t k, std::int32_t d) : text(std::forward<T>(t)), kind(k), depth(d) {}
    EventText text;
    std::uint32_t kind = 0;  // in m_Kinds
    std::int32_t depth = 0;
  };
  std::uint32_t KindNumber(std::string_view kind);
  void Echo(std::string_view kind, const EventText& text);

  std::vector<Entry> m_Entries;
  std::vector<std::string> m_Kinds;
  std::uint32_t m_LastKind = 0;
  mutable std::vector<HostEvent> m_Read;  // Events()'s copy of m_Entries' first events
  std::ostream* m_Echo = nullptr;
  std::ostream* m_Json = nullptr;
  std::int32_t m_Depth = 0;
};

}  // namespace host
