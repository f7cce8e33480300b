#include "container/cf_ole_out_storage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "container/cf_name_composer.h"
#include "container/cf_ole_out_stream.h"
#include "container/container_names.h"
#include "container/filter_exception.h"
#include "container/hash_name.h"
#include "container/little_endian.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr std::uint32_t kMaxNameLength = 0xFFFF;
constexpr std::uint32_t kNone = CF_OLEOutStorage::kNone;

// A full name as a message can show it: marks and control bytes as \xNN.
std::string Printable(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

bool HasMark(std::string_view text) {
  return text.find(kCF_MemberMark) != std::string_view::npos || text.find(kCF_IndexMark) != std::string_view::npos;
}

std::uint64_t ChildHash(std::uint32_t folder, std::uint32_t text, std::uint32_t elementNumber) {
  return (cf_hash::Pair(folder, text) * 0x9E3779B97F4A7C15ull) ^ elementNumber;
}

// The directory's order: element numbers as signed values, then name ids.
std::uint64_t DirectoryKey(std::uint32_t name, std::uint32_t elementNumber) {
  return cf_hash::Pair(elementNumber ^ 0x80000000u, name);
}

}  // namespace

std::shared_ptr<CF_OLEOutStorage> CF_OLEOutStorage::Create(const OLEStorage& storage, bool compressionAllowed,
                                                           std::size_t tableBudget) {
  return std::shared_ptr<CF_OLEOutStorage>(new CF_OLEOutStorage(storage, compressionAllowed, tableBudget));
}

CF_OLEOutStorage::CF_OLEOutStorage(const OLEStorage& storage, bool compressionAllowed, std::size_t tableBudget)
    : m_Storage(storage),
      m_Properties(kCF_PropertiesStream),
      m_RunBytes(0),
      m_CompressionAllowed(compressionAllowed) {
  // The budget's shares follow what each table is asked for most: names
  // (and their records) a few times a stream, folders along the open path,
  // children of the folders open. Each table keeps at least a few blocks.
  auto blocks = [&](std::size_t percent, std::size_t blockBytes) { return tableBudget / 100 * percent / blockBytes; };
  m_Names.SpillTo(&m_Spill, blocks(40, CF_Table<Name>::kBlockBytes));
  m_NameFlags.SpillTo(&m_Spill, blocks(4, CF_Table<std::uint8_t>::kBlockBytes));
  m_Records.SpillTo(&m_Spill, blocks(8, CF_Table<Record>::kBlockBytes));
  m_Folders.SpillTo(&m_Spill, blocks(32, CF_Table<Folder>::kBlockBytes));
  m_Children.SpillTo(&m_Spill, blocks(16, CF_Table<Child>::kBlockBytes));
  // The name table's runs take about half the budget again at the finish,
  // when most tables are gone.
  m_RunBytes = std::clamp<std::size_t>(tableBudget / 2, std::size_t{64} << 10, std::size_t{1} << 30);
  m_Container = std::make_unique<CF_OutContainer>(*m_Storage);
}

CF_OLEOutStorage::~CF_OLEOutStorage() = default;

void CF_OLEOutStorage::CheckWritable() const {
  if (m_Finished) ThrowFilterException("The code file is already complete");
  if (m_Released) ThrowFilterException("The code file is incomplete");
}

void CF_OLEOutStorage::SetProperty(std::uint32_t id, const Variant& value) {
  CheckWritable();
  m_Properties.Set(Property(id, value));
}

// ---- texts and names

std::uint32_t CF_OLEOutStorage::AddText(std::string_view bytes) {
  if (m_TextBytes.size() + bytes.size() > 0xFFFFFFFFu) ThrowFilterException("The code file has too many names");
  const auto id = static_cast<std::uint32_t>(m_TextStarts.size() - 1);
  m_TextBytes.append(bytes);
  m_TextStarts.push_back(static_cast<std::uint32_t>(m_TextBytes.size()));
  return id;
}

std::uint32_t CF_OLEOutStorage::InternText(std::string_view bytes) {
  const std::uint64_t hash = cf_hash::Continue(cf_hash::kStart, bytes);
  const std::uint32_t found = m_TextIndex.Find(hash, [&](std::uint32_t t) { return TextOf(t) == bytes; });
  if (found != kNone) return found;
  const std::uint32_t id = AddText(bytes);
  m_TextIndex.Add(hash, id);
  return id;
}

CF_OLEOutStorage::NameKey CF_OLEOutStorage::WholeKey(std::string_view fullName) const {
  return NameKey{kNone, kNone, fullName, cf_hash::Continue(cf_hash::kStart, fullName)};
}

CF_OLEOutStorage::NameKey CF_OLEOutStorage::MemberKey(std::uint32_t folder, const char* name, std::string& scratch) {
  const std::string_view member = name ? std::string_view(name) : std::string_view();
  if (HasMark(member)) {
    scratch.clear();
    AppendPrefix(scratch, folder);
    scratch += kCF_MemberMark;
    scratch.append(member);
    return WholeKey(scratch);
  }
  return NameKey{folder, InternText(member), member,
                 cf_hash::Continue(cf_hash::Byte(FolderHash(folder), kCF_MemberMark), member)};
}

CF_OLEOutStorage::NameKey CF_OLEOutStorage::IndexKey(std::uint32_t folder) const {
  return NameKey{folder, kIndexText, {}, cf_hash::Byte(FolderHash(folder), kCF_IndexMark)};
}

std::uint64_t CF_OLEOutStorage::FolderHashMissed(std::uint32_t folder) const {
  // Up to the nearest folder cached (or the root), then down again.
  m_HashPath.clear();
  std::uint32_t f = folder;
  while (m_HashCache[f % kCachedHashes].folder != f && m_Folders[f].parent != kNone) {
    m_HashPath.push_back(f);
    f = m_Folders[f].parent;
  }
  std::uint64_t h = m_HashCache[f % kCachedHashes].folder == f ? m_HashCache[f % kCachedHashes].hash : cf_hash::kStart;
  m_HashCache[f % kCachedHashes] = CachedHash{f, h};
  for (auto it = m_HashPath.rbegin(); it != m_HashPath.rend(); ++it) {
    char hex[8];
    const std::size_t n = CF_FolderNumberHex(m_Folders[*it].index, hex);
    h = cf_hash::Continue(cf_hash::Byte(h, kCF_MemberMark), std::string_view(hex, n));
    m_HashCache[*it % kCachedHashes] = CachedHash{*it, h};
  }
  return h;
}

std::size_t CF_OLEOutStorage::KeyLength(const NameKey& key) const {
  if (key.folder == kNone) return key.bytes.size();
  return std::size_t{m_Folders[key.folder].prefixLength} + 1 + key.bytes.size();
}

void CF_OLEOutStorage::AppendPrefix(std::string& out, std::uint32_t folder) const {
  const std::size_t start = out.size();
  out.resize(start + m_Folders[folder].prefixLength);
  // From the folder up to the root, each part placed where it ends.
  std::size_t end = out.size();
  for (std::uint32_t f = folder; m_Folders[f].parent != kNone; f = m_Folders[f].parent) {
    char hex[8];
    const std::size_t n = CF_FolderNumberHex(m_Folders[f].index, hex);
    end -= n;
    std::memcpy(&out[end], hex, n);
    out[--end] = kCF_MemberMark;
  }
}

void CF_OLEOutStorage::AppendKeyName(std::string& out, const NameKey& key) const {
  if (key.folder == kNone) {
    out.append(key.bytes);
    return;
  }
  AppendPrefix(out, key.folder);
  if (key.text == kIndexText) {
    out += kCF_IndexMark;
  } else {
    out += kCF_MemberMark;
    out.append(key.bytes);
  }
}

void CF_OLEOutStorage::AppendName(std::string& out, std::uint32_t name) const {
  const Name& n = m_Names[name];
  if (n.folder == kNone) {
    out.append(TextOf(n.text));
    return;
  }
  AppendKeyName(out, NameKey{n.folder, n.text, n.text == kIndexText ? std::string_view() : TextOf(n.text), 0});
}

std::string CF_OLEOutStorage::PrintableKey(const NameKey& key, std::size_t limit) const {
  std::string full;
  AppendKeyName(full, key);
  return Printable(std::string_view(full).substr(0, limit));
}

bool CF_OLEOutStorage::SameName(std::uint32_t name, const NameKey& key) const {
  const Name& n = m_Names[name];
  if (n.folder != kNone && key.folder != kNone) return n.folder == key.folder && n.text == key.text;
  if (n.folder == kNone && key.folder == kNone) return TextOf(n.text) == key.bytes;
  // One name made in a folder, the other given whole: compare the bytes.
  std::string& a = m_NameScratch[0];
  std::string& b = m_NameScratch[1];
  a.clear();
  b.clear();
  AppendName(a, name);
  AppendKeyName(b, key);
  return a == b;
}

std::uint64_t CF_OLEOutStorage::HashOfName(std::uint32_t name) const {
  const Name& n = m_Names[name];
  if (n.folder == kNone) return cf_hash::Continue(cf_hash::kStart, TextOf(n.text));
  const std::uint64_t prefix = FolderHash(n.folder);
  if (n.text == kIndexText) return cf_hash::Byte(prefix, kCF_IndexMark);
  return cf_hash::Continue(cf_hash::Byte(prefix, kCF_MemberMark), TextOf(n.text));
}

void CF_OLEOutStorage::IndexAllNames() {
  // Names of large folders are there already; no name was given whole yet.
  const CF_Table<Name>& names = m_Names;
  const CF_Table<Folder>& folders = m_Folders;
  for (std::uint32_t n = 0; n < names.size(); ++n) {
    if (folders[names[n].folder].nameCount <= kShortList) m_NameIndex.Add(HashOfName(n), n);
  }
  m_AllNamesIndexed = true;
}

std::uint32_t CF_OLEOutStorage::FindName(const NameKey& key) {
  if (key.folder == kNone && !m_AllNamesIndexed) IndexAllNames();
  if (NamesIndexed(key)) return m_NameIndex.Find(key.hash, [&](std::uint32_t n) { return SameName(n, key); });
  // Only names of this folder can be this name.
  for (std::uint32_t n = m_Folders[key.folder].firstName; n != kNone; n = m_Names[n].next) {
    if (m_Names[n].text == key.text) return n;
  }
  return kNone;
}

std::uint32_t CF_OLEOutStorage::NameId(const NameKey& key, bool* created) {
  const std::uint32_t found = FindName(key);
  if (found != kNone) return found;
  if (m_Names.size() >= kMoreRecords - 1) ThrowFilterException("The code file has too many names");
  const auto id = static_cast<std::uint32_t>(m_Names.size());
  const std::uint32_t text = key.folder == kNone ? AddText(key.bytes) : key.text;
  Name name{key.folder, text, kNone, RecordData{0, 0, 0, 0}};
  if (key.folder != kNone) name.next = std::as_const(m_Folders)[key.folder].firstName;
  // The tables grow before the folder refers to the name: growing can fail
  // (memory, or a block read back), and then nothing refers to a missing entry.
  m_NameFlags.push_back(0);
  m_Names.push_back(name);
  std::uint32_t inFolder = 0;
  if (key.folder != kNone) {
    Folder& f = m_Folders[key.folder];
    f.firstName = id;
    CountUp(f.nameCount);
    inFolder = f.nameCount;
  }
  if (m_AllNamesIndexed || key.folder == kNone || inFolder > kShortList + 1) {
    m_NameIndex.Add(key.hash, id);
  } else if (inFolder == kShortList + 1) {
    // The folder outgrows its list: all its names go to the index.
    for (std::uint32_t n = id; n != kNone; n = m_Names[n].next) m_NameIndex.Add(HashOfName(n), n);
  }
  if (created) *created = true;
  return id;
}

// ---- records and streams

std::uint32_t CF_OLEOutStorage::FindRecord(std::uint32_t name, std::uint32_t elementNumber, bool withGone) const {
  const RecordData& first = m_Names[name].first;
  if (!(first.flags & kRecordHere)) return kNone;
  std::uint32_t r = name;
  if (first.elementNumber != elementNumber) {
    if (!(m_NameFlags[name] & kNameHasMore)) return kNone;
    const std::uint32_t k = m_MoreRecords.Find(cf_hash::Pair(name, elementNumber), [&](std::uint32_t m) {
      return m_Records[m].name == name && m_Records[m].data.elementNumber == elementNumber;
    });
    if (k == kNone) return kNone;
    r = kMoreRecords + k;
  }
  return withGone || !(RecordAt(r).flags & kRecordGone) ? r : kNone;
}

std::uint32_t CF_OLEOutStorage::PlaceRecord(std::uint32_t name, const RecordData& record) {
  // A key that had a record (a rewritten index, a key renamed away) takes
  // its place again.
  const std::uint32_t before = FindRecord(name, record.elementNumber, true);
  if (before != kNone) {
    RecordAt(before) = record;
    return before;
  }
  if (!(m_Names[name].first.flags & kRecordHere)) {
    m_Names[name].first = record;
    return name;
  }
  const auto k = static_cast<std::uint32_t>(m_Records.size());
  if (k >= kMoreRecords - 1) ThrowFilterException("The code file has too many streams");
  m_Records.push_back(Record{name, record});
  m_MoreRecords.Add(cf_hash::Pair(name, record.elementNumber), k);
  m_NameFlags[name] |= kNameHasMore;
  return kMoreRecords + k;
}

void CF_OLEOutStorage::AddOpen(CF_OLEOutStream& stream) {
  stream.SetOpenSlot(static_cast<std::uint32_t>(m_Open.size()));
  m_Open.push_back(&stream);
}

void CF_OLEOutStorage::RemoveOpen(CF_OLEOutStream& stream) noexcept {
  const std::uint32_t slot = stream.OpenSlot();
  if (slot >= m_Open.size() || m_Open[slot] != &stream) return;
  m_Open[slot] = m_Open.back();
  m_Open[slot]->SetOpenSlot(slot);
  m_Open.pop_back();
}

std::unique_ptr<CF_OLEOutStream> CF_OLEOutStorage::NewStream(const NameKey& key, std::uint32_t elementNumber,
                                                             std::uint32_t compressMode, bool isIndex) {
  CheckWritable();
  if (KeyLength(key) > kMaxNameLength) {
    ThrowFilterException("The stream name '%s' is too long for the code file", PrintableKey(key, 64).c_str());
  }
  if (!m_CompressionAllowed || (compressMode != kCF_Deflate && compressMode != kCF_Choose)) compressMode = kCF_Store;
  bool newName = false;
  const std::uint32_t nameId = NameId(key, &newName);
  // A name entered just now has no record yet.
  if (const std::uint32_t present = newName ? kNone : FindRecord(nameId, elementNumber); present != kNone) {
    // Only a folder's own index is ever rewritten, and never while open.
    const std::uint8_t flags = RecordAt(present).flags;
    if (!isIndex || !(flags & kRecordIndex) || (flags & kRecordOpen)) {
      ThrowFilterException("The code file already holds the stream '%s' number %u", PrintableKey(key).c_str(),
                           static_cast<unsigned>(elementNumber));
    }
  }
  m_Open.reserve(m_Open.size() + 1);
  const CF_StreamEntry entry{nameId, elementNumber, compressMode, kCF_Open};
  const RecordData record{elementNumber, kCF_Open, static_cast<std::uint8_t>(compressMode),
                          static_cast<std::uint8_t>(kRecordHere | kRecordOpen | (isIndex ? kRecordIndex : 0))};
  const std::uint32_t r = PlaceRecord(nameId, record);
  std::unique_ptr<CF_OLEOutStream> stream;
  try {
    stream = std::make_unique<CF_OLEOutStream>(shared_from_this(), entry, r);
  } catch (...) {
    m_Failed = true;  // a record without its stream
    throw;
  }
  AddOpen(*stream);
  return stream;
}

std::unique_ptr<CF_OutStream> CF_OLEOutStorage::CreateStream(const char* fullName, std::uint32_t elementNumber,
                                                             std::uint32_t compressMode) {
  return NewStream(WholeKey(fullName ? fullName : ""), elementNumber, compressMode, false);
}

void CF_OLEOutStorage::RenameStream(const char* oldName, std::uint32_t oldNumber, const char* newName,
                                    std::uint32_t newNumber) {
  CheckWritable();
  Rename(WholeKey(oldName ? oldName : ""), oldNumber, WholeKey(newName ? newName : ""), newNumber);
}

void CF_OLEOutStorage::Rename(const NameKey& oldKey, std::uint32_t oldNumber, const NameKey& newKey,
                              std::uint32_t newNumber) {
  const std::uint32_t oldId = FindName(oldKey);
  const std::uint32_t r = oldId == kNone ? kNone : FindRecord(oldId, oldNumber);
  if (r == kNone || !(RecordAt(r).flags & kRecordOpen)) {
    ThrowFilterException("The code file has no open stream '%s' number %u", PrintableKey(oldKey).c_str(),
                         static_cast<unsigned>(oldNumber));
  }
  if (KeyLength(newKey) > kMaxNameLength) ThrowFilterException("The stream name is too long for the code file");
  const std::uint32_t newId = NameId(newKey);
  if (FindRecord(newId, newNumber) != kNone) {
    ThrowFilterException("The code file already holds the stream '%s' number %u", PrintableKey(newKey).c_str(),
                         static_cast<unsigned>(newNumber));
  }
  CF_OLEOutStream* stream = nullptr;
  for (CF_OLEOutStream* open : m_Open) {
    if (open->Record() == r) stream = open;
  }
  if (!stream) ThrowFilterException("The code file has no open stream '%s' number %u", PrintableKey(oldKey).c_str(),
                                    static_cast<unsigned>(oldNumber));
  const RecordData record{newNumber, kCF_Open, static_cast<std::uint8_t>(kCF_Store), kRecordHere | kRecordOpen};
  const std::uint32_t placed = PlaceRecord(newId, record);
  RecordAt(r).flags = kRecordHere | kRecordGone;
  stream->SetKey(newId, newNumber, placed);
}

CF_OLEOutStorage::RecordData* CF_OLEOutStorage::TryRecordAt(std::uint32_t r, std::uint32_t* name) noexcept {
  // As IsRecord and RecordAt, for callers that cannot throw: a block that
  // cannot be read back fails the storage.
  if (r < kMoreRecords) {
    if (r >= m_Names.size()) return nullptr;
    Name* n = m_Names.TryAt(r);
    if (!n) m_Failed = true;
    if (!n || !(n->first.flags & kRecordHere)) return nullptr;
    *name = r;
    return &n->first;
  }
  if (r - kMoreRecords >= m_Records.size()) return nullptr;
  Record* record = m_Records.TryAt(r - kMoreRecords);
  if (!record) {
    m_Failed = true;
    return nullptr;
  }
  *name = record->name;
  return &record->data;
}

void CF_OLEOutStorage::StreamClosed(CF_OLEOutStream& stream) noexcept {
  RemoveOpen(stream);
  std::uint32_t name = kNone;
  RecordData* record = TryRecordAt(stream.Record(), &name);
  if (!record) return;
  const CF_StreamEntry& e = stream.GetEntry();
  record->compressMode = static_cast<std::uint8_t>(e.compressMode);
  record->chunkListOffset = e.chunkListOffset;
  record->flags &= static_cast<std::uint8_t>(~kRecordOpen);
  std::uint8_t* flags = m_NameFlags.TryAt(name);
  if (!flags) {
    m_Failed = true;
  } else if (!(*flags & kNameUsed)) {
    *flags |= kNameUsed;
    ++m_UsedNameCount;
  }
}

void CF_OLEOutStorage::StreamAbandoned(CF_OLEOutStream& stream) noexcept {
  RemoveOpen(stream);
  std::uint32_t name = kNone;
  if (RecordData* record = TryRecordAt(stream.Record(), &name)) {
    record->flags &= static_cast<std::uint8_t>(~kRecordOpen);
  }
  if (!m_Finished) m_Failed = true;
}

std::uint32_t CF_OLEOutStorage::WriteChunk(const void* data, std::uint32_t length) {
  CheckWritable();
  const std::uint32_t offset = m_Container->GetPosition();
  if (length) m_Container->Write(data, length);
  return offset;
}

std::unique_ptr<CF_StreamBuffers> CF_OLEOutStorage::LendBuffers() {
  if (m_SpareBuffers.empty()) return std::make_unique<CF_StreamBuffers>();
  std::unique_ptr<CF_StreamBuffers> buffers = std::move(m_SpareBuffers.back());
  m_SpareBuffers.pop_back();
  buffers->chunks.clear();
  return buffers;
}

void CF_OLEOutStorage::TakeBackBuffers(std::unique_ptr<CF_StreamBuffers> buffers) noexcept {
  // A chunk list of a large stream is not kept for the small ones after it.
  if (buffers->chunks.capacity() > 4096) buffers->chunks = {};
  if (buffers->list.capacity() > 65536) buffers->list = {};
  // Kept for as many streams as were open at once; past what reserve gives,
  // a buffer is simply freed (no allocation that could throw).
  if (m_SpareBuffers.size() < m_SpareBuffers.capacity()) {
    m_SpareBuffers.push_back(std::move(buffers));
  } else {
    try {
      m_SpareBuffers.reserve(std::max<std::size_t>(8, 2 * m_SpareBuffers.capacity()));
      m_SpareBuffers.push_back(std::move(buffers));
    } catch (...) {
    }
  }
}

// ---- folders

std::uint32_t CF_OLEOutStorage::OpenFolder(std::uint32_t parent, std::uint32_t index) {
  CheckWritable();
  std::uint32_t f = kNone;
  if (parent == kNone) {
    f = m_Root;
  } else if (m_Folders[parent].subCount > kShortList) {
    f = m_FolderIndex.Find(cf_hash::Pair(parent, index),
                           [&](std::uint32_t k) { return m_Folders[k].parent == parent && m_Folders[k].index == index; });
  } else {
    for (std::uint32_t k = m_Folders[parent].firstSub; k != kNone; k = m_Folders[k].nextSibling) {
      if (m_Folders[k].index == index) {
        f = k;
        break;
      }
    }
  }
  const bool created = f == kNone;
  if (created) {
    if (m_Folders.size() >= kNone - 1) ThrowFilterException("The code file has too many folders");
    f = static_cast<std::uint32_t>(m_Folders.size());
    Folder folder{parent, index, 0};
    if (parent != kNone) {
      char hex[8];
      const std::size_t n = CF_FolderNumberHex(index, hex);
      const Folder& p = std::as_const(m_Folders)[parent];
      folder.prefixLength = p.prefixLength + 1 + static_cast<std::uint32_t>(n);
      folder.nextSibling = p.firstSub;
    }
    // The table grows before the parent refers to the folder (see NameId).
    m_Folders.push_back(folder);
    if (parent == kNone) {
      m_Root = f;
    } else {
      Folder& p = m_Folders[parent];
      p.firstSub = f;
      CountUp(p.subCount);
    }
    if (parent != kNone) {
      // Its names follow at once: its hash is made while its parent's is at hand.
      char hex[8];
      const std::uint64_t hash = cf_hash::Continue(cf_hash::Byte(FolderHash(parent), kCF_MemberMark),
                                                   std::string_view(hex, CF_FolderNumberHex(index, hex)));
      m_HashCache[f % kCachedHashes] = CachedHash{f, hash};
      const std::uint32_t count = m_Folders[parent].subCount;
      if (count > kShortList + 1) {
        m_FolderIndex.Add(cf_hash::Pair(parent, index), f);
      } else if (count == kShortList + 1) {
        for (std::uint32_t k = f; k != kNone; k = m_Folders[k].nextSibling) {
          m_FolderIndex.Add(cf_hash::Pair(parent, m_Folders[k].index), k);
        }
      }
    }
  }
  if (!created && m_Folders[f].openObjects == 0) IndexFolder(f, true);
  ++m_Folders[f].openObjects;
  return f;
}

void CF_OLEOutStorage::IndexFolder(std::uint32_t folder, bool enter) {
  const CF_Table<Folder>& folders = m_Folders;
  const Folder f = folders[folder];  // a copy: the table's blocks may leave memory meanwhile
  if (f.childCount > kShortList) {
    const CF_Table<Child>& children = m_Children;
    for (std::uint32_t k = f.firstChild; k != kNone;) {
      const Child child = children[k];
      const std::uint64_t hash = ChildHash(folder, child.text, child.elementNumber);
      if (enter) {
        m_ChildIndex.Add(hash, k);
      } else {
        m_ChildIndex.Remove(hash, k);
      }
      k = child.next;
    }
  }
  if (f.subCount > kShortList) {
    for (std::uint32_t k = f.firstSub; k != kNone;) {
      const Folder sub = folders[k];
      const std::uint64_t hash = cf_hash::Pair(folder, sub.index);
      if (enter) {
        m_FolderIndex.Add(hash, k);
      } else {
        m_FolderIndex.Remove(hash, k);
      }
      k = sub.nextSibling;
    }
  }
}

std::uint32_t CF_OLEOutStorage::OpenRootFolder() { return OpenFolder(kNone, 0); }

std::uint32_t CF_OLEOutStorage::OpenSubFolder(std::uint32_t folder, const char* name, std::uint32_t elementNumber) {
  CheckWritable();
  const std::uint32_t text = InternText(name ? name : "");
  auto same = [&](std::uint32_t k) {
    const Child& child = m_Children[k];
    return child.text == text && child.elementNumber == elementNumber && child.folder == folder;
  };
  std::uint32_t c = kNone;
  if (m_Folders[folder].childCount > kShortList) {
    c = m_ChildIndex.Find(ChildHash(folder, text, elementNumber), same);
  } else {
    for (std::uint32_t k = m_Folders[folder].firstChild; k != kNone; k = m_Children[k].next) {
      if (same(k)) {
        c = k;
        break;
      }
    }
  }
  std::uint32_t index = 0;
  if (c != kNone) {
    index = m_Children[c].index;
  } else {
    if (m_Children.size() >= kNone - 1) ThrowFilterException("The code file has too many folders");
    Folder& f = m_Folders[folder];
    index = f.childCount;
    const auto id = static_cast<std::uint32_t>(m_Children.size());
    m_Children.push_back(Child{folder, text, elementNumber, index, f.firstChild});
    f.firstChild = id;
    const std::uint32_t count = ++f.childCount;
    if (count > kShortList + 1) {
      m_ChildIndex.Add(ChildHash(folder, text, elementNumber), id);
    } else if (count == kShortList + 1) {
      for (std::uint32_t k = id; k != kNone; k = m_Children[k].next) {
        const Child& child = m_Children[k];
        m_ChildIndex.Add(ChildHash(folder, child.text, child.elementNumber), k);
      }
    }
  }
  return OpenFolder(folder, index);
}

std::unique_ptr<CF_OutStream> CF_OLEOutStorage::CreateFolderStream(std::uint32_t folder, const char* name,
                                                                   std::uint32_t elementNumber,
                                                                   std::uint32_t compressMode) {
  CheckWritable();
  return NewStream(MemberKey(folder, name, m_KeyScratch[0]), elementNumber, compressMode, false);
}

void CF_OLEOutStorage::RenameFolderStream(std::uint32_t folder, const char* oldName, std::uint32_t oldNumber,
                                          const char* newName, std::uint32_t newNumber) {
  CheckWritable();
  const NameKey oldKey = MemberKey(folder, oldName, m_KeyScratch[0]);
  const NameKey newKey = MemberKey(folder, newName, m_KeyScratch[1]);
  Rename(oldKey, oldNumber, newKey, newNumber);
}

void CF_OLEOutStorage::RenumberFolder(std::uint32_t folder, std::span<const std::uint32_t> table) {
  CheckWritable();
  // A child outside the table is named as the index would list it first.
  std::optional<Child> outside;  // a copy: the table's blocks may leave memory meanwhile
  const CF_Table<Child>& children = m_Children;
  for (std::uint32_t c = m_Folders[folder].firstChild; c != kNone; c = children[c].next) {
    const Child child = children[c];
    const auto n = static_cast<std::int32_t>(child.elementNumber);
    if (n >= 0 && static_cast<std::size_t>(n) < table.size()) continue;
    if (!outside || CF_ChildKey{std::string(TextOf(child.text)), child.elementNumber} <
                        CF_ChildKey{std::string(TextOf(outside->text)), outside->elementNumber}) {
      outside = child;
    }
  }
  if (outside) {
    ThrowFilterException("No folder number for element %d", static_cast<int>(outside->elementNumber));
  }
  for (std::uint32_t c = m_Folders[folder].firstChild; c != kNone;) {
    Child& child = m_Children[c];
    child.index = table[child.elementNumber];
    c = child.next;
  }
}

void CF_OLEOutStorage::FolderClosed(std::uint32_t folder) {
  if (m_Finished || m_Released || folder >= m_Folders.size()) return;
  Folder& f = m_Folders[folder];
  if (f.openObjects == 0) return;
  if (--f.openObjects > 0) return;
  try {
    WriteFolderIndex(folder);
    // Only open folders are looked in: a closed one's children leave the
    // indexes (and enter them again when it is opened again).
    IndexFolder(folder, false);
  } catch (...) {
    m_Failed = true;
    throw;
  }
}

void CF_OLEOutStorage::FolderAbandoned(std::uint32_t folder) noexcept {
  if (m_Finished) return;
  if (!m_Released && folder < m_Folders.size()) {
    Folder* f = m_Folders.TryAt(folder);
    if (f && f->openObjects > 0) --f->openObjects;
  }
  m_Failed = true;
}

void CF_OLEOutStorage::WriteFolderIndex(std::uint32_t folder) {
  std::unique_ptr<CF_OLEOutStream> index = NewStream(IndexKey(folder), 0, kCF_Choose, true);
  // The children by name bytes, then signed element number:
  //   u32 name length + 1, the name and a NUL, u32 element number, u32 folder index.
  // Copies: the table's blocks may leave memory while the list is walked.
  std::vector<Child>& children = m_ChildScratch;
  children.clear();
  const CF_Table<Child>& table = m_Children;
  for (std::uint32_t c = m_Folders[folder].firstChild; c != kNone; c = table[c].next) {
    children.push_back(table[c]);
  }
  std::sort(children.begin(), children.end(), [&](const Child& a, const Child& b) {
    if (a.text != b.text) {
      const std::string_view ta = TextOf(a.text), tb = TextOf(b.text);
      if (ta != tb) return ta < tb;
    }
    return static_cast<std::int32_t>(a.elementNumber) < static_cast<std::int32_t>(b.elementNumber);
  });
  std::string& record = m_NameScratch[0];
  for (const Child* child = children.data(); child != children.data() + children.size(); ++child) {
    const std::string_view name = TextOf(child->text);
    const std::size_t n = name.size() + 1;
    record.assign(n + 12, '\0');
    auto* p = reinterpret_cast<unsigned char*>(record.data());
    PutU32(p, static_cast<std::uint32_t>(n));
    std::memcpy(p + 4, name.data(), name.size());
    PutU32(p + 4 + n, child->elementNumber);
    PutU32(p + 8 + n, child->index);
    index->Write(p, static_cast<std::uint32_t>(record.size()));
  }
  // A large folder's list is not kept for the small ones after it.
  if (children.capacity() > 4096) children = std::vector<Child>();
  index->Close();
}

// ---- the finish

std::pair<std::uint32_t, std::uint32_t> CF_OLEOutStorage::WriteDirectory() {
  // Nearly always every name has one record, all under one element number:
  // then the names' order is the stored order already.
  // Read only, so no block is written out again.
  const CF_Table<Name>& names = m_Names;
  const CF_Table<Record>& records = m_Records;
  auto live = [](const RecordData& d) { return (d.flags & (kRecordHere | kRecordGone)) == kRecordHere; };
  std::uint32_t entryCount = 0;
  bool ordered = true;
  std::uint64_t last = 0;
  for (std::uint32_t n = 0; n < names.size(); ++n) {
    if (!live(names[n].first)) continue;
    const std::uint64_t key = DirectoryKey(n, names[n].first.elementNumber);
    if (entryCount > 0 && key <= last) ordered = false;
    last = key;
    ++entryCount;
  }
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (!live(records[k].data)) continue;
    ordered = false;
    ++entryCount;
  }
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
  if (!ordered) {
    order.reserve(entryCount);
    for (std::uint32_t n = 0; n < names.size(); ++n) {
      if (live(names[n].first)) order.emplace_back(DirectoryKey(n, names[n].first.elementNumber), n);
    }
    for (std::uint32_t k = 0; k < records.size(); ++k) {
      const Record& record = records[k];
      if (live(record.data)) {
        order.emplace_back(DirectoryKey(record.name, record.data.elementNumber), kMoreRecords + k);
      }
    }
    std::sort(order.begin(), order.end());
  }
  const std::uint32_t directoryOffset = m_Container->GetPosition();
  auto write = [&](std::uint32_t name, const RecordData& record) {
    unsigned char e[13];
    PutU32(e, name);
    PutU32(e + 4, record.elementNumber);
    e[8] = record.compressMode;
    PutU32(e + 9, record.chunkListOffset);
    m_Container->Write(e, sizeof e);
  };
  if (ordered) {
    for (std::uint32_t n = 0; n < names.size(); ++n) {
      if (live(names[n].first)) write(n, names[n].first);
    }
  } else {
    for (const auto& [key, r] : order) write(NameOfRecord(r), std::as_const(*this).RecordAt(r));
  }
  return {entryCount, directoryOffset};
}

void CF_OLEOutStorage::WriteNames() {
  // A name is its folder's prefix, a mark and its text. Names in id order
  // keep to a few folders at a time, so a prefix is made when asked for and
  // kept in a small cache by folder number, made from its nearest ancestor
  // there (no table of every folder's prefix).
  constexpr std::uint32_t kCachedPrefixes = 1024;
  constexpr std::uint32_t kCachedBytes = 52;  // a longer prefix is made anew each time
  struct CachedPrefix {
    std::uint32_t folder = kNone;
    std::uint32_t hash = 0;  // HashName of the bytes, once they are four or more
    std::uint32_t length = 0;
    char bytes[kCachedBytes];
  };
  struct Prefix {
    std::string_view bytes;
    std::uint32_t hash;
  };
  // Read only, so no block is written out again.
  const CF_Table<Name>& names = m_Names;
  const CF_Table<std::uint8_t>& flags = m_NameFlags;
  const CF_Table<Folder>& folders = m_Folders;
  std::vector<CachedPrefix> cache(kCachedPrefixes);
  std::vector<std::uint32_t> path;
  std::string longPrefix;
  auto prefixOf = [&](std::uint32_t folder) -> Prefix {
    const CachedPrefix& hit = cache[folder % kCachedPrefixes];
    if (hit.folder == folder) return {std::string_view(hit.bytes, hit.length), hit.hash};
    if (folders[folder].prefixLength > kCachedBytes) {
      longPrefix.clear();
      AppendPrefix(longPrefix, folder);
      return {longPrefix, HashName(longPrefix)};
    }
    // Every ancestor's prefix is shorter, so all of them fit.
    path.clear();
    std::uint32_t f = folder;
    while (cache[f % kCachedPrefixes].folder != f && folders[f].parent != kNone) {
      path.push_back(f);
      f = folders[f].parent;
    }
    CachedPrefix& top = cache[f % kCachedPrefixes];
    if (top.folder != f) top = CachedPrefix{f, 0, 0, {}};  // the root: no prefix
    // Each prefix is made in its own entry from the one above it (which is
    // the same entry when the two folders share it).
    const CachedPrefix* from = &top;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      CachedPrefix& c = cache[*it % kCachedPrefixes];
      const std::uint32_t before = from->length, hashBefore = from->hash;
      if (&c != from) std::memcpy(c.bytes, from->bytes, before);
      c.bytes[before] = kCF_MemberMark;
      const std::size_t digits = CF_FolderNumberHex(folders[*it].index, c.bytes + before + 1);
      c.length = before + 1 + static_cast<std::uint32_t>(digits);
      c.folder = *it;
      const std::string_view bytes(c.bytes, c.length);
      c.hash = before >= 4 ? HashNameContinue(hashBefore, bytes.substr(before)) : HashName(bytes);
      from = &c;
    }
    return {std::string_view(from->bytes, from->length), from->hash};
  };
  std::string name;
  // The name into `name`, and its HashName: continued from the folder
  // prefix's where that has its four bytes, so a prefix is hashed once.
  auto compose = [&](std::uint32_t id) -> std::uint32_t {
    name.clear();
    const Name& n = names[id];
    if (n.folder == kNone) {
      name.append(TextOf(n.text));
      return HashName(name);
    }
    const Prefix prefix = prefixOf(n.folder);
    name.append(prefix.bytes);
    const std::size_t before = name.size();
    if (n.text == kIndexText) {
      name += kCF_IndexMark;
    } else {
      name += kCF_MemberMark;
      name.append(TextOf(n.text));
    }
    return before >= 4 ? HashNameContinue(prefix.hash, std::string_view(name).substr(before)) : HashName(name);
  };

  // The stored order is by HashName, then by bytes. One pass over the names
  // in the order of their ids makes the records {u32 hash, u32 id (stored
  // form), u16 length (stored form), bytes} into a buffer of a fixed size;
  // each time it is full it is sorted and goes to the temporary file as a
  // sorted run, and the runs are then merged into the table. A table that
  // fits in one buffer is written from there. The hash keeps little more than
  // a name's last bytes, so one hash can have as many names as the container
  // has paragraphs: only a merge keeps the memory to the buffers.
  constexpr std::size_t kHead = 10;

  unsigned char word[4];
  PutU32(word, m_UsedNameCount);
  m_Container->Write(word, 4);
  auto emit = [&](const unsigned char* p) {
    const std::uint16_t n = GetU16(p + 8);
    m_Container->Write(p + 8, 2);
    m_Container->Write(p + kHead, n);
    m_Container->Write(p + 4, 4);
  };
  auto keyLess = [](const unsigned char* a, const unsigned char* b) {
    std::uint32_t ha, hb;
    std::memcpy(&ha, a, 4);
    std::memcpy(&hb, b, 4);
    if (ha != hb) return ha < hb;
    return std::string_view(reinterpret_cast<const char*>(a + kHead), GetU16(a + 8)) <
           std::string_view(reinterpret_cast<const char*>(b + kHead), GetU16(b + 8));
  };
  auto spillWrite = [&](std::uint64_t at, const void* data, std::size_t count) {
    if (!m_Spill.Write(at, data, count)) ThrowFilterException("The code file is incomplete");
  };

  // Room for a run and one longest record past it.
  std::vector<unsigned char> buffer;
  buffer.reserve(m_RunBytes + kHead + kMaxNameLength);
  // (hash, place in the buffer): most comparisons are settled without going
  // back to the records. Dealt into buckets by the hash's top bits first,
  // then each bucket sorted.
  constexpr unsigned kBucketBits = 11;
  std::vector<std::uint64_t> keys;
  std::vector<std::uint32_t> bucketStart((std::size_t{1} << kBucketBits) + 1), bucketAt;
  auto sortBuffer = [&] {
    auto hashAt = [&](std::size_t r) {
      std::uint32_t h;
      std::memcpy(&h, buffer.data() + r, 4);
      return h;
    };
    auto nextAfter = [&](std::size_t r) { return r + kHead + GetU16(buffer.data() + r + 8); };
    std::fill(bucketStart.begin(), bucketStart.end(), 0);
    for (std::size_t r = 0; r < buffer.size(); r = nextAfter(r)) ++bucketStart[(hashAt(r) >> (32 - kBucketBits)) + 1];
    for (std::size_t b = 1; b < bucketStart.size(); ++b) bucketStart[b] += bucketStart[b - 1];
    keys.resize(bucketStart.back());
    bucketAt.assign(bucketStart.begin(), bucketStart.end() - 1);
    for (std::size_t r = 0; r < buffer.size(); r = nextAfter(r)) {
      const std::uint32_t h = hashAt(r);
      keys[bucketAt[h >> (32 - kBucketBits)]++] = cf_hash::Pair(h, static_cast<std::uint32_t>(r));
    }
    auto less = [&](std::uint64_t x, std::uint64_t y) {
      if ((x >> 32) != (y >> 32)) return x < y;
      return keyLess(buffer.data() + static_cast<std::uint32_t>(x), buffer.data() + static_cast<std::uint32_t>(y));
    };
    for (std::size_t b = 0; b + 1 < bucketStart.size(); ++b) {
      if (bucketStart[b + 1] - bucketStart[b] > 1) {
        std::sort(keys.begin() + bucketStart[b], keys.begin() + bucketStart[b + 1], less);
      }
    }
  };
  struct Run {
    std::uint64_t offset;
    std::uint64_t size;
  };
  std::vector<Run> runs;
  std::vector<unsigned char> staging;  // a sorted run on its way to the file
  constexpr std::size_t kStagingBytes = std::size_t{64} << 10;
  auto spillRun = [&] {
    sortBuffer();
    const Run run{m_Spill.Allocate(buffer.size()), buffer.size()};
    std::uint64_t at = run.offset;
    staging.reserve(kStagingBytes + kHead + kMaxNameLength);
    staging.clear();
    for (const std::uint64_t key : keys) {
      const unsigned char* p = buffer.data() + static_cast<std::uint32_t>(key);
      staging.insert(staging.end(), p, p + kHead + GetU16(p + 8));
      if (staging.size() >= kStagingBytes) {
        spillWrite(at, staging.data(), staging.size());
        at += staging.size();
        staging.clear();
      }
    }
    spillWrite(at, staging.data(), staging.size());
    runs.push_back(run);
    buffer.clear();
  };
  for (std::uint32_t id = 0; id < names.size(); ++id) {
    if (!(flags[id] & kNameUsed)) continue;
    const std::uint32_t h = compose(id);
    if (!buffer.empty() && buffer.size() + kHead + name.size() > m_RunBytes) spillRun();
    const std::size_t r = buffer.size();
    buffer.resize(r + kHead + name.size());
    unsigned char* p = buffer.data() + r;
    std::memcpy(p, &h, 4);
    PutU32(p + 4, id);
    PutU16(p + 8, static_cast<std::uint16_t>(name.size()));
    std::memcpy(p + kHead, name.data(), name.size());
  }
  if (!runs.empty() && !buffer.empty()) spillRun();
  // Nothing past this point needs the tables.
  cache = {};
  m_Names.Clear();
  m_NameFlags.Clear();
  m_Folders.Clear();
  m_TextBytes = std::string();
  m_TextStarts = {};
  if (runs.empty()) {
    sortBuffer();
    for (const std::uint64_t key : keys) emit(buffer.data() + static_cast<std::uint32_t>(key));
  } else {
    buffer = {};
    keys = {};
    staging = {};
    // Each run read through a window that always holds its next record whole:
    // the windows share the room of one run (but take 16 KiB each at least),
    // and one grows past its size only for a record longer than that.
    constexpr std::size_t kLeastWindow = std::size_t{16} << 10;
    constexpr std::size_t kMostWindow = kHead + kMaxNameLength + (std::size_t{16} << 10);
    const std::size_t window = std::clamp(m_RunBytes / runs.size(), kLeastWindow, kMostWindow);
    struct Cursor {
      std::uint64_t next;  // where the file's next bytes for the window are
      std::uint64_t end;
      std::vector<unsigned char> window;
      std::size_t at = 0;
    };
    std::vector<Cursor> cursors(runs.size());
    // Makes the cursor's next record whole in its window; false at the run's end.
    auto ready = [&](Cursor& c) {
      for (;;) {
        const std::size_t held = c.window.size() - c.at;
        if (held >= kHead && held >= kHead + GetU16(c.window.data() + c.at + 8)) return true;
        if (c.next == c.end) {
          if (held != 0) ThrowFilterException("The code file is incomplete");
          return false;
        }
        std::memmove(c.window.data(), c.window.data() + c.at, held);
        std::size_t room = window;
        if (held >= kHead) room = std::max(room, kHead + GetU16(c.window.data() + 8));
        const std::size_t more = static_cast<std::size_t>(std::min<std::uint64_t>(room - held, c.end - c.next));
        c.window.resize(held + more);
        if (!m_Spill.Read(c.next, c.window.data() + held, more)) ThrowFilterException("Disk fault");
        c.next += more;
        c.at = 0;
      }
    };
    std::vector<std::uint32_t> heap;  // runs by their next record, least on top
    auto later = [&](std::uint32_t a, std::uint32_t b) {
      return keyLess(cursors[b].window.data() + cursors[b].at, cursors[a].window.data() + cursors[a].at);
    };
    for (std::uint32_t k = 0; k < runs.size(); ++k) {
      cursors[k].next = runs[k].offset;
      cursors[k].end = runs[k].offset + runs[k].size;
      cursors[k].window.reserve(window);
      if (ready(cursors[k])) heap.push_back(k);
    }
    std::make_heap(heap.begin(), heap.end(), later);
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), later);
      Cursor& c = cursors[heap.back()];
      const unsigned char* p = c.window.data() + c.at;
      emit(p);
      c.at += kHead + GetU16(p + 8);
      if (ready(c)) {
        std::push_heap(heap.begin(), heap.end(), later);
      } else {
        heap.pop_back();
      }
    }
  }
}

void CF_OLEOutStorage::Finish() {
  if (m_Finished) return;
  if (IsFailed()) ThrowFilterException("The code file is incomplete");
  try {
    m_Properties.Set(Property(kCF_MajorVersionId, Variant(static_cast<std::uint16_t>(1))));
    m_Properties.Set(Property(kCF_MinorVersionId, Variant(static_cast<std::uint16_t>(1))));
    m_Properties.Save(*m_Storage);
    // Only the folders still open write their index, in prefix order.
    {
      std::vector<std::pair<std::string, std::uint32_t>> open;
      const CF_Table<Folder>& folders = m_Folders;
      for (std::uint32_t f = 0; f < folders.size(); ++f) {
        if (folders[f].openObjects == 0) continue;
        std::string prefix;
        AppendPrefix(prefix, f);
        open.emplace_back(std::move(prefix), f);
      }
      std::sort(open.begin(), open.end());
      for (const auto& [prefix, f] : open) {
        m_Folders[f].openObjects = 0;
        WriteFolderIndex(f);
      }
    }
    // The streams still open close in the directory's order.
    {
      std::vector<CF_OLEOutStream*> open = m_Open;
      std::sort(open.begin(), open.end(), [](const CF_OLEOutStream* a, const CF_OLEOutStream* b) {
        return DirectoryKey(a->GetEntry().nameId, a->GetEntry().elementNumber) <
               DirectoryKey(b->GetEntry().nameId, b->GetEntry().elementNumber);
      });
      for (CF_OLEOutStream* stream : open) stream->Close();
    }
    // Nothing opens or closes from here on: what only look-ups need goes.
    m_Released = true;
    m_Open = {};
    m_Children.Clear();
    m_ChildIndex.Clear();
    m_FolderIndex.Clear();
    m_NameIndex.Clear();
    m_TextIndex.Clear();
    m_MoreRecords.Clear();
    const auto [entryCount, directoryOffset] = WriteDirectory();
    m_Records.Clear();
    // The names are read once in id order and the folders along their
    // paths: once the tables use the temporary file, the buffers below take
    // the budget's room instead (a file is not made for this alone).
    if (m_Spill.Created()) {
      m_Names.KeepAtMost(0);
      m_NameFlags.KeepAtMost(0);
      m_Folders.KeepAtMost(m_RunBytes / 2 / CF_Table<Folder>::kBlockBytes);
    }
#if defined(__GLIBC__)
    // The tables freed just now stay in the allocator's heap, which keeps
    // their pages, while the name table's buffers below are large and take
    // fresh ones: handing the free pages back keeps the peak at the walk's.
    malloc_trim(0);
#endif
    WriteNames();
    // A temporary file that failed meanwhile lost nothing (its blocks stayed
    // in memory), but it fails the storage as a failed chunk write would.
    if (m_Spill.Failed()) ThrowFilterException("The code file is incomplete");
    m_Spill.Remove();
    m_Container->WriteHeader(entryCount, directoryOffset);
    m_Container.reset();
    m_Storage.reset();
  } catch (...) {
    m_Failed = true;
    throw;
  }
  m_Finished = true;
}
