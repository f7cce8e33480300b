#include "import/reader/cf_ole_in_storage.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "container/container_names.h"
#include "container/filter_exception.h"
#include "container/hash_name.h"
#include "container/little_endian.h"
#include "container/ole_storage.h"
#include "container/ole_stream.h"
#include "container/read_up_to.h"
#include "import/reader/cf_ole_in_stream.h"

namespace {

constexpr std::uint64_t kInlineEntryMin = 1 + 4 + 1 + 4;
constexpr std::uint64_t kEntrySize = 4 + 4 + 1 + 4;

[[noreturn]] void Corrupt() { ThrowFilterException("The code file is corrupt"); }

std::uint16_t Low16(const Variant& v) { return static_cast<std::uint16_t>(v.AsInteger() & 0xFFFF); }

}  // namespace

namespace {

std::uint64_t EntryHash(std::uint32_t elementNumber, std::uint32_t nameId) {
  return FlatHash64((static_cast<std::uint64_t>(elementNumber) << 32) | nameId);
}
std::uint64_t EntryHash(const CF_OLEInStorage::Entry& e) { return EntryHash(e.elementNumber, e.nameId); }

// A stream by (the hash of) its full name and its element number.
std::uint64_t StreamHash(std::uint64_t nameHash, std::uint32_t elementNumber) {
  return FlatMix(nameHash, elementNumber);
}

}  // namespace

std::shared_ptr<CF_OLEInStorage> CF_OLEInStorage::Create(const OLEStorage& storage) {
  OLEStorage own(storage);
  std::unique_ptr<InFile> code = std::make_unique<OLEStream>(own, kCF_CodeFileStream, kOleReadMode);
  std::shared_ptr<CF_OLEInStorage> reader(new CF_OLEInStorage(std::move(code), nullptr, &own));
  reader->Open();
  return reader;
}

std::shared_ptr<CF_OLEInStorage> CF_OLEInStorage::CreateOver(std::unique_ptr<InFile> codeFile,
                                                             const PropertySet& properties) {
  std::shared_ptr<CF_OLEInStorage> reader(new CF_OLEInStorage(std::move(codeFile), &properties, nullptr));
  reader->Open();
  return reader;
}

CF_OLEInStorage::CF_OLEInStorage(std::unique_ptr<InFile> codeFile, const PropertySet* properties,
                                 const OLEStorage* storage)
    : m_Properties(kCF_PropertiesStream) {
  m_Pager = std::make_unique<InPager>(codeFile.get(), true);
  codeFile.release();
  if (storage) {
    m_Properties.Load(*storage);
  } else {
    for (std::uint32_t i = 0; i < properties->Count(); ++i) m_Properties.Set(properties->At(i));
  }
}

namespace {
std::atomic<std::uint64_t> gStreamBytesOfClosed{0};
}  // namespace

CF_OLEInStorage::~CF_OLEInStorage() { gStreamBytesOfClosed.fetch_add(m_StreamBytes, std::memory_order_relaxed); }

std::uint64_t CF_OLEInStorage::StreamBytesOfClosed() { return gStreamBytesOfClosed.load(std::memory_order_relaxed); }

std::uint32_t CF_OLEInStorage::ShapeOf(std::string_view name, std::uint32_t elementNumber) {
  // Made for every look-up: a multiply a word, the last word read where it
  // ends (overlapping the one before), no call.
  auto step = [](std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
  };
  std::uint64_t h = ((std::uint64_t{elementNumber} << 32) | name.size()) * 0x9E3779B97F4A7C15ull;
  const char* p = name.data();
  const std::size_t size = name.size();
  std::uint64_t w = 0;
  if (size >= 8) {
    for (std::size_t at = 0; at + 8 < size; at += 8) {
      std::memcpy(&w, p + at, 8);
      h = step(h, w);
    }
    std::memcpy(&w, p + size - 8, 8);
  } else {
    for (std::size_t i = 0; i < size; ++i) w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  h = step(h, w);
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<std::uint32_t>(h >> 32);
}

void CF_OLEInStorage::Open() {
  const std::uint16_t major = Low16(GetProperty(kCF_MajorVersionId));
  const std::uint16_t minor = Low16(GetProperty(kCF_MinorVersionId));
  if (major >= 2 || (major == 1 && minor >= 2)) ThrowFilterException("The code file is of unsupported version");
  const bool inlineNames = minor == 0;

  unsigned char header[8];
  ReadAt(header, 8, 0);
  const std::uint32_t entryCount = GetU32(header);
  const std::uint32_t directoryOffset = GetU32(header + 4);
  const std::uint64_t size = Size();
  const std::uint64_t room = directoryOffset > size ? 0 : size - directoryOffset;
  if (entryCount * (inlineNames ? kInlineEntryMin : kEntrySize) > room) Corrupt();
  m_Pager->Seek(static_cast<std::int32_t>(directoryOffset), kSeekBegin);
  m_Entries.reserve(entryCount);  // held to the file's size above

  if (inlineNames) {
    for (std::uint32_t i = 0; i < entryCount; ++i) {
      unsigned char b[kEntrySize];
      Entry e{};
      Read(b, 1);
      const std::uint32_t length = b[0];
      unsigned char name[256];
      if (length) Read(name, length);
      std::string_view text(reinterpret_cast<const char*>(name), length);
      text = text.substr(0, std::min(text.size(), text.find('\0')));
      e.nameId = InlineNameId(text);
      Read(b, 9);
      e.elementNumber = GetU32(b);
      e.compressed = b[4];
      e.chunkListOffset = GetU32(b + 5);
      m_Entries.push_back(e);
    }
  } else {
    // Entries of one size: the directory in pieces of about 64 KiB, into
    // one buffer (the entries are the only copy kept).
    const std::uint64_t bytes = entryCount * kEntrySize;
    constexpr std::uint64_t kPiece = 64 * 1024 / kEntrySize * kEntrySize;
    std::vector<unsigned char> piece(static_cast<std::size_t>(std::min(bytes, kPiece)));
    for (std::uint64_t done = 0; done < bytes;) {
      const auto n = static_cast<std::uint32_t>(std::min(bytes - done, kPiece));
      ReadAt(piece.data(), n, static_cast<std::uint32_t>(directoryOffset + done));
      for (std::uint32_t at = 0; at < n; at += kEntrySize) {
        const unsigned char* b = piece.data() + at;
        m_Entries.push_back(Entry{GetU32(b), GetU32(b + 4), b[8], GetU32(b + 9)});
      }
      done += n;
    }
    ReadNameTable(directoryOffset + bytes);
  }
  if (!BuildStreamLookup()) BuildEntryLookup();
}

std::uint32_t CF_OLEInStorage::InlineNameId(std::string_view name) {
  if (const NameRecord* r = FindName(name)) return r->id;
  const auto next = static_cast<std::uint32_t>(m_Names.size());
  SetName(name, next, false);
  return next;
}

const CF_OLEInStorage::NameRecord* CF_OLEInStorage::FindName(std::string_view name) const {
  const std::uint32_t i =
      m_NameLookup.Find(FlatHash(name), [&](std::uint32_t k) { return NameOf(m_Names[k]) == name; });
  return i == FlatLookup::kNone ? nullptr : &m_Names[i];
}

void CF_OLEInStorage::SetName(std::string_view name, std::uint32_t id, bool replace) {
  const std::uint64_t hash = FlatHash(name);
  const std::uint32_t i = m_NameLookup.Find(hash, [&](std::uint32_t k) { return NameOf(m_Names[k]) == name; });
  if (i != FlatLookup::kNone) {
    if (replace) m_Names[i].id = id;
    return;
  }
  const auto index = static_cast<std::uint32_t>(m_Names.size());
  m_Names.push_back(NameRecord{static_cast<std::uint32_t>(m_NameBytes.size()),
                               static_cast<std::uint32_t>(name.size()), id, hash});
  m_NameBytes.append(name);
  m_NameLookup.Add(hash, index, [&](std::uint32_t k) { return m_Names[k].hash; });
}

const CF_OLEInStorage::Entry* CF_OLEInStorage::FindEntry(std::uint32_t elementNumber, std::uint32_t nameId) const {
  const std::uint32_t i = m_EntryLookup.Find(EntryHash(elementNumber, nameId), [&](std::uint32_t k) {
    return m_Entries[k].elementNumber == elementNumber && m_Entries[k].nameId == nameId;
  });
  return i == FlatLookup::kNone ? nullptr : &m_Entries[i];
}

void CF_OLEInStorage::BuildEntryLookup() {
  m_EntryLookup.Reserve(m_Entries.size(), [&](std::uint32_t k) { return EntryHash(m_Entries[k]); });
  for (std::uint32_t k = 0; k < m_Entries.size(); ++k) {
    const Entry& e = m_Entries[k];
    // Of two entries for one stream the first counts.
    if (FindEntry(e.elementNumber, e.nameId)) continue;
    m_EntryLookup.Add(EntryHash(e), k, [&](std::uint32_t i) { return EntryHash(m_Entries[i]); });
  }
}

void CF_OLEInStorage::ReadNameTable(std::uint64_t offset) {
  // The table ends the file: it is read whole, once, into m_NameBytes,
  // and its names are read where they lie in it. A short table ends quietly: the
  // names read so far count; a file shorter than it said too. The pieces
  // double from 64 KiB, so what is held never passes twice what arrived.
  const std::uint64_t size = Size();
  std::uint64_t left = size > offset ? size - offset : 0;
  if (left > 0) m_Pager->Seek(static_cast<std::int32_t>(offset), kSeekBegin);
  for (std::uint64_t piece = 64 * 1024; left > 0; piece *= 2) {
    const std::size_t old = m_NameBytes.size();
    const auto want = static_cast<std::uint32_t>(std::min(left, std::max<std::uint64_t>(piece, old)));
    m_NameBytes.resize(old + want);
    const std::uint32_t got = ReadUpTo(*m_Pager, reinterpret_cast<unsigned char*>(m_NameBytes.data() + old), want);
    m_NameBytes.resize(old + got);
    if (got < want) break;
    left -= got;
  }
  const auto* table = reinterpret_cast<const unsigned char*>(m_NameBytes.data());
  const std::size_t end = m_NameBytes.size();
  if (end < 4) return;
  const std::uint32_t count = GetU32(table);
  std::size_t at = 4;
  // Each record takes 6 bytes or more, so the list is held to the table.
  m_Names.reserve(std::min<std::size_t>(count, (end - at) / 6));
  for (std::uint32_t i = 0; i < count; ++i) {
    if (end - at < 2) break;
    const std::uint16_t length = GetU16(table + at);
    // The name or its id cut short: the names before it count.
    if (end - at < 2u + length + 4u) break;
    const std::string_view name(m_NameBytes.data() + at + 2, length);
    const std::uint32_t id = GetU32(table + at + 2 + length);
    m_Names.push_back(NameRecord{static_cast<std::uint32_t>(at + 2), length, id, FlatHash(name)});
    at += 2u + length + 4u;
  }
  // In table order (the last id of a name counts), each slot asked for a
  // few names ahead; a name seen before only gives its id, and the list
  // closes up over it (the table holds only places before the one read).
  m_NameLookup.Reserve(m_Names.size(), [&](std::uint32_t k) { return m_Names[k].hash; });
  constexpr std::size_t kAhead = 16;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_Names.size(); ++i) {
    if (i + kAhead < m_Names.size()) m_NameLookup.Prefetch(m_Names[i + kAhead].hash);
    const NameRecord r = m_Names[i];
    const std::string_view name = NameOf(r);
    const std::uint32_t k =
        m_NameLookup.Find(r.hash, [&](std::uint32_t j) { return NameOf(m_Names[j]) == name; });
    if (k != FlatLookup::kNone) {
      m_Names[k].id = r.id;
      continue;
    }
    const auto index = static_cast<std::uint32_t>(kept);
    m_Names[kept++] = r;
    m_NameLookup.Add(r.hash, index, [&](std::uint32_t j) { return m_Names[j].hash; });
  }
  m_Names.resize(kept);
  // The names stay for as long as the storage (enumeration): only their
  // own bytes, in a buffer of their size, in place of the whole table.
  std::size_t bytes = 0;
  for (const NameRecord& r : m_Names) bytes += r.length;
  std::string names;
  names.reserve(bytes);
  for (NameRecord& r : m_Names) {
    const auto place = static_cast<std::uint32_t>(names.size());
    names.append(m_NameBytes, r.offset, r.length);
    r.offset = place;
  }
  m_NameBytes.swap(names);
}

bool CF_OLEInStorage::BuildStreamLookup() {
  // The names of each id, in order of ids (counted, not sorted: the writer
  // numbers its names densely). Sparse ids keep the two look-ups.
  std::uint32_t maxId = 0;
  for (const NameRecord& n : m_Names) maxId = std::max(maxId, n.id);
  if (m_Names.empty() || maxId > 4 * m_Names.size() + 1024) return false;
  std::vector<std::uint32_t> first(static_cast<std::size_t>(maxId) + 2, 0);
  for (const NameRecord& n : m_Names) ++first[n.id + 1];
  for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
  std::vector<std::uint32_t> byId(m_Names.size());
  {
    std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
    for (std::uint32_t k = 0; k < m_Names.size(); ++k) byId[next[m_Names[k].id]++] = k;
  }
  auto namesOf = [&](std::uint32_t id) {
    return id > maxId ? std::make_pair(byId.end(), byId.end())
                      : std::make_pair(byId.begin() + first[id], byId.begin() + first[id + 1]);
  };
  // A file whose names share ids with many entries each would make the
  // table quadratic: it keeps the two look-ups instead.
  const std::size_t bound = m_Entries.size() + m_Names.size() + 1024;
  std::size_t records = 0, bytes = 0;
  for (const Entry& e : m_Entries) {
    const auto [from, to] = namesOf(e.nameId);
    for (auto it = from; it != to; ++it) bytes += (sizeof(StreamRecord) + m_Names[*it].length + 3) / 4 * 4;
    records += static_cast<std::size_t>(to - from);
    if (records > bound) return false;
  }
  if (bytes / 4 >= FlatLookup::kNone || records >= FlatLookup::kNone) return false;
  m_Streams.reserve(bytes);
  m_StreamAt.reserve(records);
  m_StreamShapes.reserve(records);
  auto hashAt = [&](std::uint32_t k) {
    const StreamRecord r = RecordAt(k);
    return StreamHash(FlatHash(StreamName(k, r)), r.entry.elementNumber);
  };
  m_StreamLookup.Reserve(records, hashAt);
  // Records lie in directory order, the order the writer made the streams
  // in and close to the order the walk reads them in. Of two entries for
  // one stream the first counts. First every record with its hash, each
  // name asked for a few entries ahead (the table is in another order);
  // then the table, each slot asked for a few records ahead, a record
  // already there dropped and the buffer closed up over it (the table
  // holds only records before the one entered).
  std::vector<std::uint64_t> hashes;
  hashes.reserve(records);
  constexpr std::size_t kAhead = 16;
  auto prefetchNames = [&](std::size_t k) {
    if (k >= m_Entries.size()) return;
    const auto ahead = namesOf(m_Entries[k].nameId);
    if (ahead.first != ahead.second) __builtin_prefetch(m_NameBytes.data() + m_Names[*ahead.first].offset);
  };
  for (std::uint32_t k = 0; k < m_Entries.size(); ++k) {
    if (k + kAhead < m_Entries.size()) {
      const auto ahead = namesOf(m_Entries[k + kAhead].nameId);
      if (ahead.first != ahead.second) __builtin_prefetch(&m_Names[*ahead.first]);
    }
    prefetchNames(k + kAhead / 2);
    const Entry& e = m_Entries[k];
    const auto [from, to] = namesOf(e.nameId);
    for (auto it = from; it != to; ++it) {
      const NameRecord& n = m_Names[*it];
      const std::size_t at = m_Streams.size();
      const StreamRecord r{e, n.length};
      m_Streams.resize(at + (sizeof r + n.length + 3) / 4 * 4);
      std::memcpy(m_Streams.data() + at, &r, sizeof r);
      std::memcpy(m_Streams.data() + at + sizeof r, m_NameBytes.data() + n.offset, n.length);
      m_StreamAt.push_back(static_cast<std::uint32_t>(at / 4));
      hashes.push_back(StreamHash(n.hash, e.elementNumber));
    }
  }
  std::size_t kept = 0, keptAt = 0;  // records and bytes kept
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    if (i + kAhead < hashes.size()) m_StreamLookup.Prefetch(hashes[i + kAhead]);
    const std::size_t at = std::size_t{m_StreamAt[i]} * 4;
    StreamRecord r;
    std::memcpy(&r, m_Streams.data() + at, sizeof r);
    const std::string_view name(reinterpret_cast<const char*>(m_Streams.data() + at + sizeof r), r.nameLength);
    Entry found{};
    if (FindIn(hashes[i], name, r.entry.elementNumber, found, false)) continue;
    const std::size_t length = (sizeof r + r.nameLength + 3) / 4 * 4;
    if (keptAt != at) std::memmove(m_Streams.data() + keptAt, m_Streams.data() + at, length);
    const auto k = static_cast<std::uint32_t>(kept++);
    m_StreamAt[k] = static_cast<std::uint32_t>(keptAt / 4);
    m_StreamShapes.push_back(ShapeOf(name, r.entry.elementNumber));
    m_StreamLookup.Add(hashes[i], k, hashAt);
    keptAt += length;
  }
  m_Streams.resize(keptAt);
  m_StreamAt.resize(kept);
  m_HasStreamLookup = true;
  // Not needed any more; the names and entries stay, for enumerating.
  m_NameLookup.Clear();
  return true;
}

bool CF_OLEInStorage::FindIn(std::uint64_t hash, std::string_view name, std::uint32_t elementNumber, Entry& out,
                             bool counted) const {
  auto same = [&](std::uint32_t k) {
    const StreamRecord r = RecordAt(k);
    if (r.entry.elementNumber != elementNumber || StreamName(k, r) != name) return false;
    out = r.entry;
    return true;
  };
  const std::uint32_t k = m_StreamLookup.Find(hash, same);
  if (k == FlatLookup::kNone) {
    if (counted && ++m_Absent == kAbsentBeforeFilter) BuildAbsentFilter();
    return false;
  }
  m_Cursor = k;
  return true;
}

namespace {

// Bit i set where shapes[i] == shape, of sixteen.
std::uint32_t MatchesOf16(const std::uint32_t* shapes, std::uint32_t shape) {
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi32(static_cast<int>(shape));
  auto eq = [&](int i) {
    return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(shapes) + i), want);
  };
  const __m128i halves = _mm_packs_epi16(_mm_packs_epi32(eq(0), eq(1)), _mm_packs_epi32(eq(2), eq(3)));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(halves));
#else
  std::uint32_t hits = 0;
  for (int i = 0; i < 16; ++i) hits |= std::uint32_t{shapes[i] == shape} << i;
  return hits;
#endif
}

// A shape's block of the filter and its three bits in the block (512 bits).
std::uint64_t FilterBits(std::uint32_t shape) {
  std::uint64_t h = std::uint64_t{shape} * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

}  // namespace

void CF_OLEInStorage::BuildAbsentFilter() const {
  // The walk asks for a stream that is not there about once a paragraph:
  // the table's slot for it is a miss to memory (and to the page tables) in
  // a table of megabytes. A filter of the shapes, a few bits a record in one
  // 64-byte block each, says "absent" for nearly all of them from a much
  // smaller space; one that says "maybe" leaves the table to answer, so
  // nothing found changes. Made once absent streams are asked for often.
  std::size_t blocks = 1;
  while (blocks * kFilterKeysPerBlock < m_StreamShapes.size() && blocks < (std::size_t{1} << 24)) blocks *= 2;
  m_AbsentFilter.assign(blocks * 8, 0);
  m_FilterMask = blocks - 1;
  for (const std::uint32_t shape : m_StreamShapes) {
    const std::uint64_t h = FilterBits(shape);
    std::uint64_t* block = m_AbsentFilter.data() + ((h >> 40) & m_FilterMask) * 8;
    for (int j = 0; j < 3; ++j) {
      const auto bit = static_cast<unsigned>((h >> (9 * j)) & 511u);
      block[bit >> 6] |= std::uint64_t{1} << (bit & 63u);
    }
  }
}

bool CF_OLEInStorage::MayHold(std::uint32_t shape) const {
  const std::uint64_t h = FilterBits(shape);
  const std::uint64_t* block = m_AbsentFilter.data() + ((h >> 40) & m_FilterMask) * 8;
  for (int j = 0; j < 3; ++j) {
    const auto bit = static_cast<unsigned>((h >> (9 * j)) & 511u);
    if (!(block[bit >> 6] & (std::uint64_t{1} << (bit & 63u)))) return false;
  }
  return true;
}

bool CF_OLEInStorage::FindNear(std::uint32_t shape, std::string_view name, std::uint32_t elementNumber,
                               Entry& out) const {
  auto same = [&](std::size_t k) {
    const StreamRecord r = RecordAt(static_cast<std::uint32_t>(k));
    if (r.entry.elementNumber != elementNumber || StreamName(static_cast<std::uint32_t>(k), r) != name) return false;
    out = r.entry;
    m_Cursor = static_cast<std::uint32_t>(k);
    return true;
  };
  // The walk mostly asks for a record two before the last one found (a
  // run's folder index after its columns) or one or two after it: those
  // first. Then the kNear records either side, their shapes compared
  // sixteen at a time without a branch each (they lie side by side, in
  // cache, where the table's slot would not be). Only a record of the same
  // shape is read, and a stream has one record, so the order changes
  // nothing found.
  static constexpr int kSteps[] = {-2, 1, 2, -1};
  const std::uint32_t* shapes = m_StreamShapes.data();
  const std::size_t count = m_StreamShapes.size();
  const std::size_t cursor = m_Cursor;
  for (const int step : kSteps) {
    const std::size_t k = cursor + static_cast<std::size_t>(static_cast<std::ptrdiff_t>(step));
    if (k < count && shapes[k] == shape && same(k)) return true;  // k wraps round before the first
  }
  const std::size_t from = cursor > kNear ? cursor - kNear : 0;
  const std::size_t to = std::min(count, cursor + kNear);
  for (std::size_t block = from; block < to; block += kScanBlock) {
    const std::size_t n = std::min(kScanBlock, to - block);
    std::uint32_t hits = 0;
    if (n == kScanBlock) {
      hits = MatchesOf16(shapes + block, shape);
    } else {
      for (std::size_t i = 0; i < n; ++i) hits |= std::uint32_t{shapes[block + i] == shape} << i;
    }
    for (; hits != 0; hits &= hits - 1) {
      const std::size_t k = block + static_cast<std::size_t>(std::countr_zero(hits));
      const std::ptrdiff_t d = static_cast<std::ptrdiff_t>(k) - static_cast<std::ptrdiff_t>(cursor);
      if (d >= -2 && d <= 2 && d != 0) continue;  // tried above
      if (same(k)) return true;
    }
  }
  return false;
}

void CF_OLEInStorage::PrefetchAhead() const {
  // The walk goes through the records forwards, a paragraph's few dozen at
  // a time, with the host's work between them: too slowly and too far
  // apart for the hardware to fetch them ahead, so each record is a miss
  // to memory when it is first read. Each look-up asks for the bytes a
  // fixed distance beyond the record it found (the look-ups of one stretch
  // cover every line of the stretch that far on), and for its places and
  // tags further on.
  const std::size_t k = m_Cursor;
  const std::size_t at = std::size_t{m_StreamAt[k]} * 4 + kRecordsAhead;
  if (at < m_Streams.size()) __builtin_prefetch(m_Streams.data() + at, 0, 2);
  if (k + kPlacesAhead < m_StreamAt.size()) {
    __builtin_prefetch(m_StreamAt.data() + k + kPlacesAhead, 0, 2);
    __builtin_prefetch(m_StreamShapes.data() + k + kPlacesAhead, 0, 2);
  }
}

bool CF_OLEInStorage::FindStream(std::string_view name, std::uint32_t elementNumber, Entry& out) const {
  if (m_HasStreamLookup) {
    // The name is hashed only when the records beside the last one found
    // and the filter leave the question open.
    const std::uint32_t shape = ShapeOf(name, elementNumber);
    bool found = FindNear(shape, name, elementNumber, out);
    if (!found && (m_AbsentFilter.empty() || MayHold(shape))) {
      found = FindIn(StreamHash(FlatHash(name), elementNumber), name, elementNumber, out, true);
    }
    if (found) PrefetchAhead();
    return found;
  }
  const NameRecord* n = FindName(name);
  const Entry* e = n ? FindEntry(elementNumber, n->id) : nullptr;
  if (e) out = *e;
  return e != nullptr;
}

Variant CF_OLEInStorage::GetProperty(std::uint32_t id) {
  const Property* p = m_Properties.Get(static_cast<std::int32_t>(id));
  return p ? p->value : Variant();
}

std::unique_ptr<CF_InStream> CF_OLEInStorage::OpenStream(const char* name, std::uint32_t elementNumber) {
  Entry entry{};
  if (!FindStream(name ? std::string_view(name) : std::string_view(), elementNumber, entry)) return nullptr;
  try {
    return std::make_unique<CF_OLEInStream>(shared_from_this(), entry, m_InflateLimit);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CF_OLEInStream* CF_OLEInStorage::MakeStreamAt(void* place, const Entry& entry) {
  try {
    return ::new (place) CF_OLEInStream(shared_from_this(), entry, m_InflateLimit);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CF_OLEInStream* CF_OLEInStorage::OpenStreamAt(void* place, std::string_view name, std::uint32_t elementNumber) {
  Entry entry{};
  if (!FindStream(name, elementNumber, entry)) return nullptr;
  return MakeStreamAt(place, entry);
}

CF_OLEInStream* CF_OLEInStorage::OpenStreamAtUnlessEmpty(void* place, std::string_view name,
                                                         std::uint32_t elementNumber, bool& empty) {
  empty = false;
  Entry entry{};
  if (!FindStream(name, elementNumber, entry)) return nullptr;
  if (entry.compressed != 1) {
    // The stream's own first read of its chunk list, with its checks; the
    // read leaves the pager as the stream's would.
    const CF_OLEInStream::ChunkListHead head = CF_OLEInStream::ReadChunkListHead(*this, entry);
    if (head.count == 0 || (head.count == 1 && head.withFirst && GetU32(head.first + 4) == 0)) {
      empty = true;
      return nullptr;
    }
  }
  return MakeStreamAt(place, entry);
}

bool CF_OLEInStorage::EnumerateStreams(IdentifierReceiver& receiver) {
  // Directory order: element numbers as signed values, then name ids. A
  // name id given to several names reports the last of them in the order
  // of the names' own hash, then their bytes.
  // Each (element number, name id) once, the first entry of it.
  std::vector<std::uint32_t> order(m_Entries.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  auto before = [&](std::uint32_t a, std::uint32_t b) {
    const auto ea = static_cast<std::int32_t>(m_Entries[a].elementNumber);
    const auto eb = static_cast<std::int32_t>(m_Entries[b].elementNumber);
    return ea != eb ? ea < eb : m_Entries[a].nameId < m_Entries[b].nameId;
  };
  std::stable_sort(order.begin(), order.end(), before);
  order.erase(std::unique(order.begin(), order.end(),
                          [&](std::uint32_t a, std::uint32_t b) { return !before(a, b) && !before(b, a); }),
              order.end());
  std::unordered_map<std::uint32_t, std::uint32_t> byId;
  for (std::uint32_t k = 0; k < m_Names.size(); ++k) {
    const auto [it, added] = byId.try_emplace(m_Names[k].id, k);
    if (added) continue;
    const std::string_view held = NameOf(m_Names[it->second]);
    const std::string_view other = NameOf(m_Names[k]);
    const std::uint32_t hHeld = HashName(held), hOther = HashName(other);
    if (hHeld < hOther || (hHeld == hOther && held < other)) it->second = k;
  }
  std::string text;
  for (std::uint32_t i : order) {
    const Entry& entry = m_Entries[i];
    const auto it = byId.find(entry.nameId);
    if (it == byId.end()) {
      text.clear();
    } else {
      text.assign(NameOf(m_Names[it->second]));
    }
    if (!receiver.Receive(text.c_str(), entry.elementNumber)) return false;
  }
  return true;
}

std::uint32_t CF_OLEInStorage::Read(void* buffer, std::uint32_t count) { return ReadAt(buffer, count, kCF_AtCurrent); }

std::uint32_t CF_OLEInStorage::ReadAt(void* buffer, std::uint32_t count, std::uint32_t offset) {
  // Most reads are a chunk list or a few hundred bytes beside the last.
  if (offset != kCF_AtCurrent && m_Pager->ReadRecent(buffer, count, offset)) return count;
  if (offset != kCF_AtCurrent) m_Pager->Seek(static_cast<std::int32_t>(offset), kSeekBegin);
  if (ReadUpTo(*m_Pager, static_cast<unsigned char*>(buffer), count) < count) Corrupt();
  return count;
}
