/*
 * Opens, creates and copies compound-file storages and turns failed results into exceptions. The
 * constructors obtain a cfb::Storage, throw if that failed, wrap it in a handler and then call
 * TakeStat, which fills m_Stat; the later methods work through these two pointers. Sub-storages,
 * streams and enumerators are built from this object and hang their own handlers or references on
 * its handler chain.
 */
#include "container/ole_storage.h"

#include <memory>
#include <string>

#include "container/ole_error_text.h"
#include "container/ole_storage_enumerator.h"
#include "container/ole_stream.h"
#include "platform/cfb/compound_file.h"
#include "platform/cfb/memory_file_io.h"
#include "platform/win/sleep.h"
#include "platform/win/unicode.h"

namespace {

bool RetriedOnOpen(HRESULT hr) {
  return hr == STG_E_SHAREVIOLATION || hr == STG_E_ACCESSDENIED || hr == STG_E_LOCKVIOLATION ||
         hr == STG_E_INVALIDFLAG || hr == STG_E_INVALIDFUNCTION;
}

// No compound file, a damaged one or an unknown version: the message says
// the format is not supported (not that the file already exists).
HRESULT AsFormatError(HRESULT hr) {
  return hr == STG_E_FILEALREADYEXISTS || hr == STG_E_DOCFILECORRUPT ? STG_E_OLDFORMAT : hr;
}

HRESULT OpenFile(const std::string& path, std::uint32_t mode, std::shared_ptr<cfb::Storage>* out) {
  HRESULT hr = cfb::OpenCompoundFile(path, mode, out);
  // Only the second attempt's result counts; the first one's code is overwritten.
  if (RetriedOnOpen(hr)) {
    win::Sleep(kOleOpenRetryMs);
    hr = cfb::OpenCompoundFile(path, mode, out);
  }
  return AsFormatError(hr);
}

}  // namespace

OLEStorage::OLEStorage(const char* fileName, std::uint32_t mode, const CLSID* classId) {
  // Mode 0 (kOleReadMode) shares the file with other readers, while a non-zero mode such as
  // kOleCreateMode takes it exclusively.
  mode |= mode != 0 ? cfb::STGM_SHARE_EXCLUSIVE : cfb::STGM_SHARE_DENY_WRITE;
  const std::string path = fileName ? fileName : "";
  const std::u16string wide = win::Utf8ToUtf16(path);
  const bool create = (mode & cfb::STGM_CREATE) != 0;
  std::shared_ptr<cfb::Storage> storage;
  const HRESULT hr = create ? cfb::CreateCompoundFile(path, mode, &storage) : OpenFile(path, mode, &storage);
  // m_Handler is still null here, and a constructor that throws does not run its destructor, so
  // there is nothing to release.
  if (Failed(hr)) OleErrorText(hr, wide.c_str());
  m_Handler = new OLEHandler<cfb::Storage>(std::move(storage), nullptr);
  // The snapshot is taken before SetClass, so GetClassId keeps the id from before classId was set.
  TakeStat(wide.c_str());
  if (create && classId) m_Handler->Get().SetClass(*classId);
}

OLEStorage::OLEStorage(std::shared_ptr<std::vector<std::uint8_t>> bytes, const char16_t* name) {
  const std::u16string shown = name ? name : u"";
  std::shared_ptr<cfb::Storage> storage;
  const HRESULT hr = AsFormatError(cfb::OpenCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(std::move(bytes)),
                                                           shown, cfb::STGM_READ | cfb::STGM_SHARE_DENY_WRITE,
                                                           &storage));
  if (Failed(hr)) OleErrorText(hr, shown.c_str());
  m_Handler = new OLEHandler<cfb::Storage>(std::move(storage), nullptr);
  TakeStat(shown.c_str());
}

OLEStorage::OLEStorage(OLEStorage& parent, const char16_t* name, std::uint32_t mode) {
  if (!name) OleErrorText(STG_E_INVALIDPOINTER, nullptr);
  mode |= cfb::STGM_SHARE_EXCLUSIVE;
  cfb::Storage& p = parent.m_Handler->Get();
  std::shared_ptr<cfb::Storage> storage;
  const HRESULT hr = (mode & cfb::STGM_CREATE) ? p.CreateStorage(name, mode, &storage)
                                               : p.OpenStorage(name, mode, &storage);
  if (Failed(hr)) OleErrorText(hr, name);
  m_Handler = new OLEHandler<cfb::Storage>(std::move(storage), parent.m_Handler);
  TakeStat(name);
}

OLEStorage::OLEStorage(const OLEStorage& other) : OLEObject() {
  // The copy gets its own handler around the shared handle instead of one more count on other's
  // handler, so the two objects can be destroyed in either order. TakeStat then asks the storage
  // afresh rather than copying other's snapshot.
  m_Handler = new OLEHandler<cfb::Storage>(other.m_Handler->Handle(), other.m_Handler->GetParent());
  TakeStat(other.GetName());
}

OLEStorage::~OLEStorage() {
  // m_Stat holds a further reference on the handler. With nothing else open, this Release takes
  // Count() from 1 to 0 and deleting m_Stat then destroys the handler. In the other order the
  // handler would likewise outlive m_Stat's last use of it.
  m_Handler->Release();
  delete m_Stat;
}

void OLEStorage::TakeStat(const char16_t* error_name) {
  cfb::StatInfo info;
  const HRESULT hr = m_Handler->Get().Stat(&info);
  if (Failed(hr)) {
    // The destructor will not run when a constructor throws, so the handler is released here. No
    // OLEStat_Impl refers to it yet, so this one Release destroys it.
    m_Handler->Release();
    m_Handler = nullptr;
    OleErrorText(hr, error_name);
  }
  m_Stat = new OLEStat_Impl(std::move(info), m_Handler);
}

OLEStorageEnumerator OLEStorage::Enumerate() { return OLEStorageEnumerator(*this); }

bool OLEStorage::HasStorage(const char16_t* name) {
  if (!m_Handler) return false;
  if (!name) OleErrorText(STG_E_INVALIDPOINTER, nullptr);
  std::shared_ptr<cfb::Storage> found;
  const HRESULT hr = m_Handler->Get().OpenStorage(name, cfb::STGM_SHARE_EXCLUSIVE, &found);
  if (hr == STG_E_FILENOTFOUND) return false;
  if (Failed(hr)) OleErrorText(hr, name);
  return true;
}

bool OLEStorage::HasStream(const char16_t* name) {
  if (!name) OleErrorText(STG_E_INVALIDPOINTER, nullptr);
  std::shared_ptr<cfb::Stream> found;
  const HRESULT hr = m_Handler->Get().OpenStream(name, cfb::STGM_SHARE_EXCLUSIVE, &found);
  if (hr == STG_E_FILENOTFOUND) return false;
  if (Failed(hr)) OleErrorText(hr, name);
  return true;
}

OLEStorage OLEStorage::OpenStorage(const char16_t* name, std::uint32_t mode) { return OLEStorage(*this, name, mode); }

OLEStream OLEStorage::OpenStream(const char16_t* name, std::uint32_t mode) { return OLEStream(*this, name, mode); }

void OLEStorage::MoveElementTo(const char16_t* name, OLEStorage& destination, const char16_t* newName, bool move) {
  const char16_t* target = newName ? newName : name;
  // Null names go on as empty ones, which leaves the error to the storage. The last argument is 0
  // for a move and 1 for a copy.
  const HRESULT hr = m_Handler->Get().MoveElementTo(name ? name : u"", destination.m_Handler->Get(),
                                                    target ? target : u"", move ? 0u : 1u);
  if (Failed(hr)) {
    // These three results are put down to the target, so the message gets newName; other failures
    // name the source element.
    const bool new_name = hr == STG_E_SHAREVIOLATION || hr == STG_E_ACCESSDENIED || hr == STG_E_FILEALREADYEXISTS;
    OleErrorText(hr, new_name ? newName : name);
  }
}

void OLEStorage::DestroyElement(const char16_t* name) {
  const HRESULT hr = m_Handler->Get().DestroyElement(name ? name : u"");
  if (Failed(hr)) OleErrorText(hr, name);
}

void OLEStorage::RenameElement(const char16_t* oldName, const char16_t* newName) {
  const HRESULT hr = m_Handler->Get().RenameElement(oldName ? oldName : u"", newName ? newName : u"");
  // A name already taken is the new one; other failures are reported with the old one.
  if (Failed(hr)) OleErrorText(hr, hr == STG_E_FILEALREADYEXISTS ? newName : oldName);
}

const char16_t* OLEStorage::GetName() const { return m_Stat->GetName(); }

const CLSID* OLEStorage::GetClassId() const { return m_Stat->GetClassId(); }

HRESULT OLEStorage::SetClass(const CLSID& id) { return m_Handler->Get().SetClass(id); }

OLEStat* OLEStorage::GetStat() { return m_Stat; }

const OLEStat* OLEStorage::GetStat() const { return m_Stat; }

std::uint32_t OLEStorage::GetTotalSize() {
  std::uint32_t total = 0;
  // GetSize of a sub-storage opens it and calls GetTotalSize again, so the whole tree is summed:
  // streams of 100 and 50 bytes beside a sub-storage holding 20 give 170.
  OLEStorageEnumerator elements(*this);
  while (elements.Next(1)) total += elements.GetSize();
  return total;
}

void OLEStorage::Close() {
  // A copy of a root storage has no parent either, so closing the copy closes the handle it shares
  // with the original.
  if (m_Handler->GetParent()) return;
  const HRESULT hr = m_Handler->Get().Close();
  if (Failed(hr)) OleErrorText(hr, GetName());
}
