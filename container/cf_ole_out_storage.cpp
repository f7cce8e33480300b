#include "container/cf_ole_out_storage.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "container/cf_name_composer.h"
#include "container/cf_ole_out_stream.h"
#include "container/container_names.h"
#include "container/filter_exception.h"
#include "container/hash_name.h"
#include "container/little_endian.h"

namespace {

constexpr std::uint32_t kMaxNameLength = 0xFFFF;

// A full name as a message can show it: marks and control bytes as \xNN.
std::string Printable(const std::string& name) {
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

}  // namespace

std::shared_ptr<CF_OLEOutStorage> CF_OLEOutStorage::Create(const OLEStorage& storage, bool compressionAllowed) {
  return std::shared_ptr<CF_OLEOutStorage>(new CF_OLEOutStorage(storage, compressionAllowed));
}

CF_OLEOutStorage::CF_OLEOutStorage(const OLEStorage& storage, bool compressionAllowed)
    : m_Storage(storage), m_Properties(kCF_PropertiesStream), m_CompressionAllowed(compressionAllowed) {
  m_Container = std::make_unique<CF_OutContainer>(*m_Storage);
}

CF_OLEOutStorage::~CF_OLEOutStorage() = default;

void CF_OLEOutStorage::CheckWritable() const {
  if (m_Finished) ThrowFilterException("The code file is already complete");
}

void CF_OLEOutStorage::SetProperty(std::uint32_t id, const Variant& value) {
  CheckWritable();
  m_Properties.Set(Property(id, value));
}

void CF_OLEOutStorage::FlatIndex::Place(const Slot& slot) {
  const std::size_t mask = m_Slots.size() - 1;
  std::size_t i = slot.tag & mask;
  while (m_Slots[i].valuePlusOne != 0) i = (i + 1) & mask;
  m_Slots[i] = slot;
}

void CF_OLEOutStorage::FlatIndex::Add(std::uint64_t hash, std::uint32_t value) {
  // At most half full, so probes stay short.
  if (2 * (m_Used + 1) > m_Slots.size()) {
    std::vector<Slot> old = std::move(m_Slots);
    m_Slots.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
    for (const Slot& slot : old) {
      if (slot.valuePlusOne != 0) Place(slot);
    }
    m_FoundSlot = nullptr;
  }
  Place(Slot{Mix(hash), value + 1});
  ++m_Used;
}

std::uint32_t CF_OLEOutStorage::FindName(std::string_view name) {
  const std::uint32_t* id =
      m_NameIndex.Find(std::hash<std::string_view>()(name), [&](std::uint32_t n) { return NameOf(n) == name; });
  return id ? *id : kNoRecord;
}

std::uint32_t CF_OLEOutStorage::NameId(const std::string& fullName, bool* created) {
  const std::uint64_t hash = std::hash<std::string_view>()(fullName);
  if (const std::uint32_t* id = m_NameIndex.Find(hash, [&](std::uint32_t n) { return NameOf(n) == fullName; })) {
    return *id;
  }
  if (created) *created = true;
  const auto id = static_cast<std::uint32_t>(m_NameUsed.size());
  m_NameBytes += fullName;
  m_NameStarts.push_back(m_NameBytes.size());
  m_NameUsed.push_back(false);
  m_NameIndex.Add(hash, id);
  return id;
}

CF_OLEOutStorage::Record* CF_OLEOutStorage::FindRecord(const Key& key) {
  const std::uint64_t packed = key.Packed();
  const std::uint32_t* at = m_RecordIndex.Find(packed, [&](std::uint32_t r) {
    return Key{m_Records[r].entry.nameId, m_Records[r].entry.elementNumber}.Packed() == packed;
  });
  if (!at || m_Records[*at].replaced) return nullptr;
  return &m_Records[*at];
}

std::unique_ptr<CF_OLEOutStream> CF_OLEOutStorage::NewStream(const std::string& fullName, std::uint32_t elementNumber,
                                                             std::uint32_t compressMode, bool isIndex) {
  CheckWritable();
  if (fullName.size() > kMaxNameLength) {
    ThrowFilterException("The stream name '%s' is too long for the code file", Printable(fullName.substr(0, 64)).c_str());
  }
  if (!m_CompressionAllowed || (compressMode != kCF_Deflate && compressMode != kCF_Choose)) compressMode = kCF_Store;
  bool newName = false;
  const std::uint32_t nameId = NameId(fullName, &newName);
  const Key key{nameId, elementNumber};
  // A name entered just now has no record yet.
  if (Record* present = newName ? nullptr : FindRecord(key)) {
    // Only a folder's own index is ever rewritten, and never while open.
    if (!isIndex || !present->isIndex || present->open) {
      ThrowFilterException("The code file already holds the stream '%s' number %u", Printable(fullName).c_str(),
                           static_cast<unsigned>(elementNumber));
    }
    present->replaced = true;
  }
  const CF_StreamEntry entry{nameId, elementNumber, compressMode, kCF_Open};
  auto stream = std::make_unique<CF_OLEOutStream>(shared_from_this(), entry);
  AddRecord(Record{entry, stream.get(), isIndex}, newName);
  return stream;
}

void CF_OLEOutStorage::AddRecord(const Record& record, bool keyIsNew) {
  const auto index = static_cast<std::uint32_t>(m_Records.size());
  const std::uint64_t packed = Key{record.entry.nameId, record.entry.elementNumber}.Packed();
  m_Records.push_back(record);
  // A key seen before (a rewritten index, a name renamed away) keeps its slot.
  const std::uint32_t* at = keyIsNew ? nullptr : m_RecordIndex.Find(packed, [&](std::uint32_t r) {
    return Key{m_Records[r].entry.nameId, m_Records[r].entry.elementNumber}.Packed() == packed;
  });
  if (at) {
    m_RecordIndex.SetFound(index);
  } else {
    m_RecordIndex.Add(packed, index);
  }
}

std::unique_ptr<CF_OutStream> CF_OLEOutStorage::CreateStream(const char* fullName, std::uint32_t elementNumber,
                                                             std::uint32_t compressMode) {
  return NewStream(fullName ? fullName : "", elementNumber, compressMode, false);
}

void CF_OLEOutStorage::RenameStream(const char* oldName, std::uint32_t oldNumber, const char* newName,
                                    std::uint32_t newNumber) {
  CheckWritable();
  const std::string old_name = oldName ? oldName : "";
  const std::string new_name = newName ? newName : "";
  const std::uint32_t oldId = FindName(old_name);
  Record* record = oldId == kNoRecord ? nullptr : FindRecord(Key{oldId, oldNumber});
  if (!record || !record->open) {
    ThrowFilterException("The code file has no open stream '%s' number %u", Printable(old_name).c_str(),
                         static_cast<unsigned>(oldNumber));
  }
  if (new_name.size() > kMaxNameLength) ThrowFilterException("The stream name is too long for the code file");
  const Key key{NameId(new_name), newNumber};
  if (FindRecord(key)) {
    ThrowFilterException("The code file already holds the stream '%s' number %u", Printable(new_name).c_str(),
                         static_cast<unsigned>(newNumber));
  }
  CF_OLEOutStream* stream = record->open;
  record->replaced = true;
  const CF_StreamEntry entry{key.nameId, key.elementNumber, kCF_Store, kCF_Open};
  stream->SetKey(entry);
  AddRecord(Record{entry, stream, false});
}

void CF_OLEOutStorage::RegisterClosedStream(const CF_StreamEntry& entry) {
  Record* record = FindRecord(Key{entry.nameId, entry.elementNumber});
  if (!record) {
    m_Failed = true;
    ThrowFilterException("A stream of the code file closed without its directory record");
  }
  record->entry.compressMode = entry.compressMode;
  record->entry.chunkListOffset = entry.chunkListOffset;
  record->open = nullptr;
  if (entry.nameId < m_NameUsed.size() && !m_NameUsed[entry.nameId]) {
    m_NameUsed[entry.nameId] = true;
    ++m_UsedNameCount;
  }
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
  return buffers;
}

void CF_OLEOutStorage::TakeBackBuffers(std::unique_ptr<CF_StreamBuffers> buffers) noexcept {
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

void CF_OLEOutStorage::StreamAbandoned(const CF_OLEOutStream& stream) noexcept {
  const CF_StreamEntry& e = stream.GetEntry();
  Record* record = FindRecord(Key{e.nameId, e.elementNumber});
  if (record && record->open == &stream) record->open = nullptr;
  if (!m_Finished) m_Failed = true;
}

CF_OLEOutStorage::FolderState& CF_OLEOutStorage::FolderOpened(const std::string& prefix) {
  CheckWritable();
  const std::uint64_t hash = std::hash<std::string_view>()(prefix);
  const std::uint32_t* n = m_PrefixIndex.Find(hash, [&](std::uint32_t k) { return PrefixOf(k) == prefix; });
  FolderState* state = nullptr;
  if (n) {
    state = &m_Folders[*n];
  } else {
    const auto k = static_cast<std::uint32_t>(m_Folders.size());
    state = &m_Folders.emplace_back();
    m_PrefixBytes += prefix;
    m_PrefixStarts.push_back(m_PrefixBytes.size());
    m_PrefixIndex.Add(hash, k);
  }
  ++state->openObjects;
  return *state;
}

std::uint32_t CF_OLEOutStorage::AddFolderChild(FolderState& state, const char* name, std::uint32_t elementNumber) {
  CheckWritable();
  const auto next = static_cast<std::uint32_t>(state.children.size());
  return state.children.try_emplace(ChildKey{name ? name : "", elementNumber}, next).first->second;
}

void CF_OLEOutStorage::RenumberFolder(FolderState& state, std::span<const std::uint32_t> table) {
  CheckWritable();
  for (const auto& [child, index] : state.children) {
    const auto n = static_cast<std::int32_t>(child.elementNumber);
    if (n < 0 || static_cast<std::size_t>(n) >= table.size()) {
      ThrowFilterException("No folder number for element %d", static_cast<int>(n));
    }
  }
  for (auto& [child, index] : state.children) index = table[child.elementNumber];
}

void CF_OLEOutStorage::FolderClosed(const std::string& prefix, FolderState& state) {
  if (m_Finished) return;
  if (state.openObjects == 0) return;
  if (--state.openObjects > 0) return;
  try {
    WriteFolderIndex(prefix, state);
  } catch (...) {
    m_Failed = true;
    throw;
  }
}

void CF_OLEOutStorage::FolderAbandoned(FolderState& state) noexcept {
  if (m_Finished) return;
  if (state.openObjects > 0) --state.openObjects;
  m_Failed = true;
}

void CF_OLEOutStorage::WriteFolderIndex(const std::string& prefix, const FolderState& state) {
  std::unique_ptr<CF_OLEOutStream> index = NewStream(CF_NameComposer(prefix).ComposeIndexName(), 0, kCF_Choose, true);
  std::vector<unsigned char> record;
  for (const auto& [child, folderIndex] : state.children) {
    const std::size_t n = child.name.size() + 1;
    record.assign(n + 12, 0);
    PutU32(record.data(), static_cast<std::uint32_t>(n));
    std::copy(child.name.begin(), child.name.end(), record.begin() + 4);
    PutU32(record.data() + 4 + n, child.elementNumber);
    PutU32(record.data() + 8 + n, folderIndex);
    index->Write(record.data(), static_cast<std::uint32_t>(record.size()));
  }
  index->Close();
}

void CF_OLEOutStorage::Finish() {
  if (m_Finished) return;
  if (m_Failed) ThrowFilterException("The code file is incomplete");
  try {
    m_Properties.Set(Property(kCF_MajorVersionId, Variant(static_cast<std::uint16_t>(1))));
    m_Properties.Set(Property(kCF_MinorVersionId, Variant(static_cast<std::uint16_t>(1))));
    m_Properties.Save(*m_Storage);
    // Only the folders still open write their index, in prefix order.
    std::vector<std::pair<std::string_view, FolderState*>> folders;
    for (std::uint32_t k = 0; k < m_Folders.size(); ++k) {
      if (m_Folders[k].openObjects > 0) folders.emplace_back(PrefixOf(k), &m_Folders[k]);
    }
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [prefix, state] : folders) {
      state->openObjects = 0;
      WriteFolderIndex(std::string(prefix), *state);
    }
    std::vector<std::pair<Key, std::uint32_t>> directory;
    directory.reserve(m_Records.size());
    for (std::size_t r = 0; r < m_Records.size(); ++r) {
      if (m_Records[r].replaced) continue;
      const CF_StreamEntry& e = m_Records[r].entry;
      directory.emplace_back(Key{e.nameId, e.elementNumber}, static_cast<std::uint32_t>(r));
    }
    std::sort(directory.begin(), directory.end(),
              [](const auto& a, const auto& b) { return KeyLess()(a.first, b.first); });
    for (const auto& [key, r] : directory) {
      if (m_Records[r].open) m_Records[r].open->Close();
    }
    const auto entryCount = static_cast<std::uint32_t>(directory.size());
    const std::uint32_t directoryOffset = m_Container->GetPosition();
    for (const auto& [key, r] : directory) {
      const CF_StreamEntry& entry = m_Records[r].entry;
      unsigned char e[13];
      PutU32(e, entry.nameId);
      PutU32(e + 4, entry.elementNumber);
      e[8] = static_cast<unsigned char>(entry.compressMode);
      PutU32(e + 9, entry.chunkListOffset);
      m_Container->Write(e, sizeof e);
    }
    directory = {};
    m_Records = {};
    m_RecordIndex.Clear();
    unsigned char word[4];
    PutU32(word, m_UsedNameCount);
    m_Container->Write(word, 4);
    struct NameRow {
      std::uint32_t hash;
      std::string_view name;
      std::uint32_t id;
    };
    std::vector<NameRow> names;
    names.reserve(m_UsedNameCount);
    for (std::uint32_t id = 0; id < m_NameUsed.size(); ++id) {
      if (m_NameUsed[id]) names.push_back({HashName(NameOf(id)), NameOf(id), id});
    }
    std::sort(names.begin(), names.end(), [](const NameRow& a, const NameRow& b) {
      return a.hash != b.hash ? a.hash < b.hash : a.name < b.name;
    });
    for (const NameRow& row : names) {
      unsigned char len[2];
      PutU16(len, static_cast<std::uint16_t>(row.name.size()));
      m_Container->Write(len, 2);
      m_Container->Write(row.name.data(), static_cast<std::uint32_t>(row.name.size()));
      PutU32(word, row.id);
      m_Container->Write(word, 4);
    }
    names = {};
    m_NameIndex.Clear();
    m_NameBytes = std::string();
    m_NameStarts = {};
    m_Container->WriteHeader(entryCount, directoryOffset);
    m_Container.reset();
    m_Storage.reset();
  } catch (...) {
    m_Failed = true;
    throw;
  }
  m_Finished = true;
}
