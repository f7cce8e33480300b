/*
 * Steps through a storage's elements and converts them to and from nested element records. The
 * constructor copies the storage and asks it for an element enumerator; Next loads the name and
 * kind of the current element, on which opening, sizing and saving depend, so Next or Find must
 * succeed before them. SaveElementTo and LoadElementFrom recurse with a new enumerator for each
 * sub-storage; loading needs no current element.
 */
#include "container/ole_storage_enumerator.h"

#include <vector>

#include "container/copy_stream.h"
#include "container/ole_error_text.h"
#include "container/ole_stream.h"
#include "container/read_up_to.h"
#include "platform/cfb/element_name.h"
#include "platform/cfb/stgm.h"

namespace {

constexpr std::uint8_t kKindStream = 0;
constexpr std::uint8_t kKindStorage = 1;
constexpr std::uint8_t kEndOfList = 0xFF;
// A stored name holds at most 31 units and its terminator.
constexpr std::uint32_t kMaxRecordNameUnits = cfb::kMaxNameUnits + 1;
constexpr std::uint32_t kCopyChunk = 1024;

void WriteU32(OutStream& out, std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  out.Write(b, 4);
}

bool ReadU32(InStream& in, std::uint32_t* v) {
  std::uint8_t b[4];
  if (!ReadFully(in, b, 4)) return false;
  *v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
       (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

void WriteName(OutStream& out, const std::u16string& name) {
  // The terminator is counted: a name of 3 units is written as length 4 followed by 8 bytes.
  WriteU32(out, static_cast<std::uint32_t>(name.size() + 1));
  std::vector<std::uint8_t> bytes;
  for (char16_t c : name) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  out.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

}  // namespace

OLEStorageEnumerator::OLEStorageEnumerator(OLEStorage& storage) : m_Storage(storage) {
  cfb::Storage& s = m_Storage.GetHandler()->Get();
  cfb::StatInfo info;
  HRESULT hr = s.Stat(&info);
  if (Failed(hr)) OleErrorText(hr, m_Storage.GetName());
  // With the write bit set m_Elements stays null, which Reset and Next test for.
  if ((info.mode & cfb::STGM_WRITE) == 0) {
    hr = s.EnumElements(&m_Elements);
    if (Failed(hr)) OleErrorText(hr, m_Storage.GetName());
  }
}

OLEStorageEnumerator::~OLEStorageEnumerator() = default;

void OLEStorageEnumerator::Reset() {
  m_Name.clear();
  m_HasCurrent = false;
  m_IsStorage = false;
  if (m_Elements) m_Elements->Reset();
}

bool OLEStorageEnumerator::Next(std::uint32_t step) {
  if (step == 0) return true;
  m_Name.clear();
  m_HasCurrent = false;
  m_IsStorage = false;
  // Next(3) skips two elements and reads the third. The current element was cleared above, so a
  // false from here on leaves none.
  if (!m_Elements || m_Elements->Skip(step - 1) != S_OK) return false;
  cfb::StatInfo info;
  if (m_Elements->Next(&info) != S_OK) return false;
  m_Name = std::move(info.name);
  m_HasCurrent = true;
  m_IsStorage = info.type == cfb::STGTY_STORAGE;
  return true;
}

const char16_t* OLEStorageEnumerator::GetName() const { return m_HasCurrent ? m_Name.c_str() : nullptr; }

bool OLEStorageEnumerator::IsStorage() const { return m_IsStorage; }

bool OLEStorageEnumerator::Find(const char16_t* name) {
  Reset();
  // A null name matches nothing: the walk runs to the end and leaves no current element. After a
  // match the element found is the current one, ready to be opened.
  const std::u16string_view wanted = name ? std::u16string_view(name) : std::u16string_view();
  while (Next(1)) {
    if (name && m_Name == wanted) return true;
  }
  return false;
}

OLEStorage OLEStorageEnumerator::OpenStorage(std::uint32_t mode) { return OLEStorage(m_Storage, GetName(), mode); }

OLEStream OLEStorageEnumerator::OpenStream(std::uint32_t mode) { return OLEStream(m_Storage, GetName(), mode); }

std::uint32_t OLEStorageEnumerator::GetSize() {
  if (m_IsStorage) return OpenStorage(kOleReadMode).GetTotalSize();
  // Without a current element m_IsStorage is false and GetName is null, so opening the stream
  // throws.
  return OpenStream(kOleReadMode).GetSize();
}

void OLEStorageEnumerator::SaveElementTo(OutStream& out) {
  // Nothing is written for no element: a record cut after its kind would
  // read back as damage.
  if (!m_HasCurrent) OleErrorText(STG_E_INVALIDPOINTER, nullptr);
  if (m_IsStorage) {
    // Opened for reading, because an enumerator lists nothing for a storage whose mode has the
    // write bit.
    OLEStorage sub = OpenStorage(kOleReadMode);
    const std::uint8_t kind = kKindStorage;
    out.Write(&kind, 1);
    WriteName(out, m_Name);
    sub.GetStat()->WriteClassId(out);
    OLEStorageEnumerator children(sub);
    while (children.Next(1)) children.SaveElementTo(out);
    // The record holds no count of children, so this byte is what stops the loop in
    // LoadElementFrom.
    out.Write(&kEndOfList, 1);
    return;
  }
  OLEStream stream = OpenStream(kOleReadMode);
  const std::uint8_t kind = kKindStream;
  out.Write(&kind, 1);
  WriteName(out, m_Name);
  // The position at the end is the size; the second Seek goes back so that the copy starts at the
  // first byte.
  const std::uint32_t size = stream.Seek(0, kSeekEnd);
  stream.Seek(0, kSeekBegin);
  WriteU32(out, size);
  CopyStream(stream, out, size, kCopyChunk);
}

bool OLEStorageEnumerator::LoadElementFrom(InStream& in) {
  std::uint8_t kind = 0;
  // The 0xFF that closes a list fails this test but has been read by then, so the input stands at
  // the record after the storage when the child loop ends.
  if (in.Read(&kind, 1) != 1 || (kind != kKindStream && kind != kKindStorage)) return false;
  std::uint32_t units = 0;
  // The length is checked before the buffer is sized from it. Zero is refused because even an
  // empty name counts its terminator.
  if (!ReadU32(in, &units) || units == 0 || units > kMaxRecordNameUnits) return false;
  std::vector<std::uint8_t> bytes(std::size_t{units} * 2);
  if (!ReadFully(in, bytes.data(), static_cast<std::uint32_t>(bytes.size()))) return false;
  std::u16string name;
  for (std::uint32_t i = 0; i < units; ++i) {
    const auto c = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    // Units after the first zero are dropped; without a zero the whole field is the name.
    if (c == 0) break;
    name.push_back(c);
  }
  if (kind == kKindStream) {
    OLEStream stream(m_Storage, name.c_str(), kOleCreateMode);
    std::uint32_t size = 0;
    if (!ReadU32(in, &size)) return false;
    // Missing data throws instead of returning false, which the loop of an enclosing storage would
    // take for the end of its list.
    if (CopyStream(in, stream, size, kCopyChunk) < size) OleErrorText(STG_E_CANTSAVE, name.c_str());
    return true;
  }
  OLEStorage sub(m_Storage, name.c_str(), kOleCreateMode);
  sub.GetStat()->ReadClassId(in);
  OLEStorageEnumerator children(sub);
  while (children.LoadElementFrom(in)) {
  }
  return true;
}
