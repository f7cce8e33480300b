#include "import/reader/cf_ole_in_storage.h"

#include <algorithm>
#include <new>
#include <unordered_map>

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
constexpr std::uint32_t kNamePiece = 256;

[[noreturn]] void Corrupt() { ThrowFilterException("The code file is corrupt"); }

std::uint16_t Low16(const Variant& v) { return static_cast<std::uint16_t>(v.AsInteger() & 0xFFFF); }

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

CF_OLEInStorage::~CF_OLEInStorage() = default;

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

  for (std::uint32_t i = 0; i < entryCount; ++i) {
    unsigned char b[kEntrySize];
    Entry e{};
    if (inlineNames) {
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
    } else {
      Read(b, kEntrySize);
      e.nameId = GetU32(b);
      e.elementNumber = GetU32(b + 4);
      e.compressed = b[8];
      e.chunkListOffset = GetU32(b + 9);
    }
    AddEntry(e);
  }
  if (!inlineNames) ReadNameTable();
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
  m_Names.push_back(NameRecord{static_cast<std::uint32_t>(m_NameBytes.size()), static_cast<std::uint32_t>(name.size()), id});
  m_NameBytes.append(name);
  m_NameLookup.Add(hash, index);
}

namespace {

std::uint64_t EntryHash(std::uint32_t elementNumber, std::uint32_t nameId) {
  return FlatHash64((static_cast<std::uint64_t>(elementNumber) << 32) | nameId);
}

}  // namespace

const CF_OLEInStorage::Entry* CF_OLEInStorage::FindEntry(std::uint32_t elementNumber, std::uint32_t nameId) const {
  const std::uint32_t i = m_EntryLookup.Find(EntryHash(elementNumber, nameId), [&](std::uint32_t k) {
    return m_Entries[k].elementNumber == elementNumber && m_Entries[k].nameId == nameId;
  });
  return i == FlatLookup::kNone ? nullptr : &m_Entries[i];
}

void CF_OLEInStorage::AddEntry(const Entry& e) {
  if (FindEntry(e.elementNumber, e.nameId)) return;
  const auto index = static_cast<std::uint32_t>(m_Entries.size());
  m_Entries.push_back(e);
  m_EntryLookup.Add(EntryHash(e.elementNumber, e.nameId), index);
}

void CF_OLEInStorage::ReadNameTable() {
  // A short table ends quietly: the names read so far count.
  unsigned char b[4];
  if (ReadUpTo(*m_Pager, b, 4) < 4) return;
  const std::uint32_t count = GetU32(b);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (ReadUpTo(*m_Pager, b, 2) < 2) return;
    const std::uint16_t length = GetU16(b);
    std::string name;
    unsigned char piece[kNamePiece];
    for (std::uint32_t left = length; left > 0;) {
      const std::uint32_t want = std::min(left, kNamePiece);
      const std::uint32_t got = ReadUpTo(*m_Pager, piece, want);
      if (got < want) return;
      name.append(reinterpret_cast<const char*>(piece), got);
      left -= got;
    }
    if (ReadUpTo(*m_Pager, b, 4) < 4) return;
    SetName(name, GetU32(b), true);
  }
}

Variant CF_OLEInStorage::GetProperty(std::uint32_t id) {
  const Property* p = m_Properties.Get(static_cast<std::int32_t>(id));
  return p ? p->value : Variant();
}

std::unique_ptr<CF_InStream> CF_OLEInStorage::OpenStream(const char* name, std::uint32_t elementNumber) {
  const NameRecord* n = FindName(name ? std::string_view(name) : std::string_view());
  if (!n) return nullptr;
  const Entry* e = FindEntry(elementNumber, n->id);
  if (!e) return nullptr;
  try {
    return std::make_unique<CF_OLEInStream>(shared_from_this(), *e, m_InflateLimit);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool CF_OLEInStorage::EnumerateStreams(IdentifierReceiver& receiver) {
  // Directory order: element numbers as signed values, then name ids. A
  // name id given to several names reports the last of them in the order
  // of the names' own hash, then their bytes.
  std::vector<std::uint32_t> order(m_Entries.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const auto ea = static_cast<std::int32_t>(m_Entries[a].elementNumber);
    const auto eb = static_cast<std::int32_t>(m_Entries[b].elementNumber);
    return ea != eb ? ea < eb : m_Entries[a].nameId < m_Entries[b].nameId;
  });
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
  if (offset != kCF_AtCurrent) m_Pager->Seek(static_cast<std::int32_t>(offset), kSeekBegin);
  if (ReadUpTo(*m_Pager, static_cast<unsigned char*>(buffer), count) < count) Corrupt();
  return count;
}
