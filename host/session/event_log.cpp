/*
 * Stores each logged event as a text built in place in a fixed-size block, with its kind and depth
 * packed beside it, and writes it first to the echo and JSON streams when one is set. Kinds are
 * kept once in a table and events refer to them by number. Readers turn an index into block and
 * slot, and Events() extends a cached readable copy. Clear() must run before the blocks go, since
 * they are raw bytes whose texts need explicit destruction.
 */
#include "host/session/event_log.h"

#include <cstdint>
#include <cstdio>
#include <new>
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
  // A new kind gets the next number; numbers are never reused, so those in stored events stay
  // valid.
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

template <class T>
void EventLog::Append(std::string_view kind, T&& text) {
  // Event 2500 goes to block 2, slot 452. The size test below keeps a block left by an append that
  // threw from being added twice.
  const std::size_t slot = m_Count % kBlockEvents;
  if (slot == 0 && m_Count / kBlockEvents == m_Blocks.size()) {
    m_Blocks.push_back(std::unique_ptr<Block>(new Block));  // not zeroed: each slot is written as logged
  }
  Block& block = *m_Blocks[m_Count / kBlockEvents];
  const std::uint32_t number = KindNumber(kind);
  new (block.texts + slot * sizeof(EventText)) EventText(std::forward<T>(text));
  if (number < kWide && m_Depth >= INT16_MIN && m_Depth <= INT16_MAX) {
    block.kinds[slot] = static_cast<std::uint16_t>(number);
    block.depths[slot] = static_cast<std::int16_t>(m_Depth);
  } else {
    // Number 0xFFFF itself also comes here, as it would read as the marker.
    block.kinds[slot] = kWide;
    block.depths[slot] = 0;
    try {
      m_Wide.emplace(m_Count, std::make_pair(number, m_Depth));
    } catch (...) {
      // The event is not counted yet, so Clear() would not destroy this text.
      TextAt(m_Count).~EventText();
      throw;
    }
  }
  // Counted last: an append that throws leaves the log's events as they were.
  ++m_Count;
}

void EventLog::Add(std::string_view kind, EventText&& text) {
  if (m_Echo || m_Json) Echo(kind, text);
  Append(kind, std::move(text));
}

void EventLog::Add(std::string_view kind, const EventText& text) {
  if (m_Echo || m_Json) Echo(kind, text);
  Append(kind, text);
}

EventLog::~EventLog() { Clear(); }

void EventLog::Clear() {
  for (std::size_t i = 0; i < m_Count; ++i) TextAt(i).~EventText();
  // m_Kinds is kept, so m_LastKind still names a valid entry.
  m_Count = 0;
  m_Blocks.clear();
  m_Wide.clear();
  m_Read.clear();
}

const EventText& EventLog::TextAt(std::size_t index) const {
  const Block& block = *m_Blocks[index / kBlockEvents];
  return *std::launder(reinterpret_cast<const EventText*>(block.texts + (index % kBlockEvents) * sizeof(EventText)));
}

std::uint32_t EventLog::KindAt(std::size_t index) const {
  const std::uint16_t kind = m_Blocks[index / kBlockEvents]->kinds[index % kBlockEvents];
  return kind == kWide ? m_Wide.at(index).first : kind;
}

std::int32_t EventLog::DepthAt(std::size_t index) const {
  const Block& block = *m_Blocks[index / kBlockEvents];
  if (block.kinds[index % kBlockEvents] == kWide) return m_Wide.at(index).second;
  return block.depths[index % kBlockEvents];
}

const std::vector<HostEvent>& EventLog::Events() const {
  // m_Read holds the first events in order, so its size is the index of the first one not yet
  // copied.
  for (std::size_t i = m_Read.size(); i < m_Count; ++i) {
    m_Read.push_back(HostEvent{m_Kinds[KindAt(i)], TextAt(i).Str(), DepthAt(i)});
  }
  return m_Read;
}

std::vector<std::string> EventLog::Texts(std::string_view kind) const {
  std::vector<std::string> out;
  std::size_t number = 0;
  while (number < m_Kinds.size() && m_Kinds[number] != kind) ++number;
  // A kind never logged has no number, which spares the walk over the events.
  if (number == m_Kinds.size()) return out;
  for (std::size_t i = 0; i < m_Count; ++i) {
    if (KindAt(i) == number) out.push_back(TextAt(i).Str());
  }
  return out;
}

}  // namespace host
