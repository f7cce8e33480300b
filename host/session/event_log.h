#pragma once
// What the session did that a user would see or a test would check: alerts,
// commands, documents opened and saved, and later menus, signals, progress.
// Readable lines, optionally echoed as they come.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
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
  EventLog() = default;
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  void Add(std::string_view kind, EventText&& text);
  void Add(std::string_view kind, const EventText& text);
  // The events with their texts written out (a copy made when first asked
  // for and kept; each later call adds what came since).
  const std::vector<HostEvent>& Events() const;
  std::vector<std::string> Texts(std::string_view kind) const;
  void Clear();

  // Readable lines ("[kind] text", indented by depth) go to stream as they come; null stops.
  void EchoTo(std::ostream* stream) { m_Echo = stream; }
  // One JSON object per line: {"kind":..., "text":..., "depth":...}; null stops.
  void JsonLinesTo(std::ostream* stream) { m_Json = stream; }

  void SetDepth(std::int32_t depth) { m_Depth = depth; }
  std::int32_t Depth() const { return m_Depth; }

 private:
  // Every command is logged and a session never clears its log, so the
  // events sit in blocks that never move: logging one writes its own bytes
  // only, and growing copies nothing. A block stays below the size the C
  // library maps on its own, so a block freed is taken again from the heap.
  static constexpr std::size_t kBlockEvents = 1024;
  // An event's kind (a number in m_Kinds) and depth in 16 bits each; one
  // that does not fit is marked kWide and kept in m_Wide by its index.
  static constexpr std::uint16_t kWide = 0xFFFF;
  struct Block {
    alignas(EventText) unsigned char texts[kBlockEvents * sizeof(EventText)];  // made in place as logged
    std::uint16_t kinds[kBlockEvents];
    std::int16_t depths[kBlockEvents];
  };
  template <class T>
  void Append(std::string_view kind, T&& text);
  const EventText& TextAt(std::size_t index) const;
  std::uint32_t KindAt(std::size_t index) const;
  std::int32_t DepthAt(std::size_t index) const;
  std::uint32_t KindNumber(std::string_view kind);
  void Echo(std::string_view kind, const EventText& text);

  std::vector<std::unique_ptr<Block>> m_Blocks;
  std::size_t m_Count = 0;
  std::map<std::size_t, std::pair<std::uint32_t, std::int32_t>> m_Wide;
  std::vector<std::string> m_Kinds;
  std::uint32_t m_LastKind = 0;
  mutable std::vector<HostEvent> m_Read;  // Events()'s copy of the first events
  std::ostream* m_Echo = nullptr;
  std::ostream* m_Json = nullptr;
  std::int32_t m_Depth = 0;
};

}  // namespace host
