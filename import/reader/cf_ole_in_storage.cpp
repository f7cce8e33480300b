#include "import/reader/cf_ole_in_storage.h"

#include <new>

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

  for (std::uint32_t i = 0; i < entryCount; ++i) {
    unsigned char b[kEntrySize];
    Entry e{};
    if (inlineNames) {
      Read(b, 1);
      const std::uint32_t length = b[0];
      unsigned char name[256];
      if (length) Read(name, length);
      std::string text(reinterpret_cast<const char*>(name), length);
      text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
      e.nameId = InlineNameId(std::move(text));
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
    m_Directory.try_emplace(Key{e.elementNumber, e.nameId}, e);
  }
  if (!inlineNames) ReadNameTable();
}

std::uint32_t CF_OLEInStorage::InlineNameId(std::string name) {
  const auto next = static_cast<std::uint32_t>(m_Names.size());
  const std::uint32_t hash = HashName(name);
  return m_Names.try_emplace(NameKey{hash, std::move(name)}, next).first->second;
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
    const std::uint32_t hash = HashName(name);
    m_Names.insert_or_assign(NameKey{hash, std::move(name)}, GetU32(b));
  }
}

Variant CF_OLEInStorage::GetProperty(std::uint32_t id) {
  const Property* p = m_Properties.Get(static_cast<std::int32_t>(id));
  return p ? p->value : Variant();
}

std::unique_ptr<CF_InStream> CF_OLEInStorage::OpenStream(const char* name, std::uint32_t elementNumber) {
  const std::string text = name ? name : "";
  const auto n = m_Names.find(NameKey{HashName(text), text});
  if (n == m_Names.end()) return nullptr;
  const auto e = m_Directory.find(Key{elementNumber, n->second});
  if (e == m_Directory.end()) return nullptr;
  try {
    return std::make_unique<CF_OLEInStream>(shared_from_this(), e->second, m_InflateLimit);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool CF_OLEInStorage::EnumerateStreams(IdentifierReceiver& receiver) {
  std::map<std::uint32_t, const std::string*> byId;
  for (const auto& [key, id] : m_Names) byId[id] = &key.name;
  for (const auto& [key, entry] : m_Directory) {
    const auto it = byId.find(entry.nameId);
    if (!receiver.Receive(it == byId.end() ? "" : it->second->c_str(), entry.elementNumber)) return false;
  }
  return true;
}

std::uint32_t CF_OLEInStorage::Read(void* buffer, std::uint32_t count) { return ReadAt(buffer, count, kCF_AtCurrent); }

std::uint32_t CF_OLEInStorage::ReadAt(void* buffer, std::uint32_t count, std::uint32_t offset) {
  if (offset != kCF_AtCurrent) m_Pager->Seek(static_cast<std::int32_t>(offset), kSeekBegin);
  if (ReadUpTo(*m_Pager, static_cast<unsigned char*>(buffer), count) < count) Corrupt();
  return count;
}
