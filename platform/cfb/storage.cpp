/*
 * Implements storage handles as thin views of one entry in a shared FileState. The create and open
 * methods go through Child, which checks the handle, mode, name and access before it makes or
 * finds an entry; the handle built from the resulting id then raises that entry's open_handles.
 * That count is what makes a second opening fail, so each handle must give it back once. Closing
 * the root also closes the file, while closing another storage only gives up its handle.
 */
#include "platform/cfb/storage.h"

#include <utility>
#include <vector>

#include "platform/cfb/element_enumerator.h"
#include "platform/cfb/element_name.h"
#include "platform/cfb/file_state.h"
#include "platform/cfb/mode_check.h"
#include "platform/cfb/stgm.h"
#include "platform/cfb/stream.h"

namespace cfb {

using detail::CanWrite;
using detail::kNoEntry;
using detail::ModeUse;

Storage::Storage(std::shared_ptr<detail::FileState> file, std::uint32_t entry, std::uint32_t mode)
    : file_(std::move(file)), entry_(entry), mode_(mode) {
  // Paired with the decrement in Release; the entry id must already be valid in the file.
  ++file_->At(entry_).open_handles;
}

Storage::~Storage() { Release(); }

void Storage::Release() {
  // Close or an explicit Release is followed by the destructor's call, so the flag keeps the count
  // from dropping twice for one handle.
  if (released_) return;
  released_ = true;
  --file_->At(entry_).open_handles;
}

// The handle's own state comes first: a released handle reports STG_E_REVERTED whatever state the
// file is in.
HRESULT Storage::Usable() const { return released_ ? STG_E_REVERTED : file_->Usable(); }

HRESULT Storage::Child(std::u16string_view name, std::uint32_t mode, std::uint8_t type, bool create,
                       std::uint32_t* id) {
  *id = kNoEntry;
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  if (HRESULT hr = detail::CheckMode(mode, create ? ModeUse::kCreateChild : ModeUse::kOpenChild); Failed(hr)) {
    return hr;
  }
  if (HRESULT hr = create ? CheckNewName(name) : CheckLookupName(name); Failed(hr)) return hr;
  // Asking for a writable child needs a writable file; creating one also needs write access on
  // this parent handle, tested below.
  if (CanWrite(mode) && !file_->Writable()) return STG_E_ACCESSDENIED;
  if (create) {
    if (!CanWrite(mode_)) return STG_E_ACCESSDENIED;
    return file_->CreateChild(entry_, name, type, (mode & STGM_CREATE) != 0, id);
  }
  const std::uint32_t found = file_->FindChild(entry_, name);
  // The kNoEntry test must come first, as that value is no entry to look up. An element of the
  // other type counts as absent: OpenStream on a storage's name gives STG_E_FILENOTFOUND.
  if (found == kNoEntry || file_->At(found).type != type) return STG_E_FILENOTFOUND;
  // Stream clones are counted as well, so an element can be opened again only after its last
  // handle is released.
  if (file_->At(found).open_handles > 0) return STG_E_ACCESSDENIED;
  *id = found;
  return S_OK;
}

HRESULT Storage::CreateStream(std::u16string_view name, std::uint32_t mode, std::shared_ptr<Stream>* out) {
  out->reset();
  std::uint32_t id = kNoEntry;
  if (HRESULT hr = Child(name, mode, kTypeStream, true, &id); Failed(hr)) return hr;
  *out = std::make_shared<Stream>(file_, id, mode, 0);
  return S_OK;
}

HRESULT Storage::OpenStream(std::u16string_view name, std::uint32_t mode, std::shared_ptr<Stream>* out) {
  out->reset();
  std::uint32_t id = kNoEntry;
  if (HRESULT hr = Child(name, mode, kTypeStream, false, &id); Failed(hr)) return hr;
  *out = std::make_shared<Stream>(file_, id, mode, 0);
  return S_OK;
}

HRESULT Storage::CreateStorage(std::u16string_view name, std::uint32_t mode, std::shared_ptr<Storage>* out) {
  out->reset();
  std::uint32_t id = kNoEntry;
  if (HRESULT hr = Child(name, mode, kTypeStorage, true, &id); Failed(hr)) return hr;
  *out = std::make_shared<Storage>(file_, id, mode);
  return S_OK;
}

HRESULT Storage::OpenStorage(std::u16string_view name, std::uint32_t mode, std::shared_ptr<Storage>* out) {
  out->reset();
  std::uint32_t id = kNoEntry;
  if (HRESULT hr = Child(name, mode, kTypeStorage, false, &id); Failed(hr)) return hr;
  *out = std::make_shared<Storage>(file_, id, mode);
  return S_OK;
}

HRESULT Storage::EnumElements(std::unique_ptr<ElementEnumerator>* out) const {
  out->reset();
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  // The enumerator gets its own list, filled here in the order SortedChildren gives, so it reports
  // the elements as they were at this call. The mode field keeps its default 0.
  std::vector<StatInfo> elements;
  for (std::uint32_t id : file_->SortedChildren(entry_)) {
    const detail::Entry& e = file_->At(id);
    StatInfo s;
    s.name = e.name;
    s.type = e.type == kTypeStorage ? STGTY_STORAGE : STGTY_STREAM;
    s.size = e.content.size;
    s.clsid = e.clsid;
    s.state_bits = e.state_bits;
    elements.push_back(std::move(s));
  }
  *out = std::make_unique<ElementEnumerator>(std::move(elements));
  return S_OK;
}

HRESULT Storage::Stat(StatInfo* out) const {
  *out = StatInfo{};
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  const detail::Entry& e = file_->At(entry_);
  // Entry 0 is the root, which reports the file's path instead of its entry name.
  out->name = entry_ == 0 ? file_->PathName() : e.name;
  out->type = STGTY_STORAGE;
  out->clsid = e.clsid;
  out->mode = mode_;
  out->state_bits = e.state_bits;
  return S_OK;
}

HRESULT Storage::SetClass(const Guid& clsid) {
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  // Both are needed: this handle was opened for writing, and the file as a whole accepts changes.
  if (!CanWrite(mode_) || !file_->Writable()) return STG_E_ACCESSDENIED;
  file_->At(entry_).clsid = clsid;
  return S_OK;
}

HRESULT Storage::Commit() {
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  return file_->Flush();
}

HRESULT Storage::Close() {
  // Tests released_ alone rather than Usable, so a root handle still reaches the file's Close, and
  // its result, when the file is no longer usable.
  if (released_) return STG_E_REVERTED;
  const HRESULT hr = entry_ == 0 ? file_->Close() : S_OK;
  // Runs even if closing the file failed, so Close cannot be retried on this handle: a second call
  // gives STG_E_REVERTED.
  Release();
  return hr;
}

// This group answers without looking at the handle, so a released one also gets
// STG_E_INVALIDFUNCTION rather than STG_E_REVERTED.
HRESULT Storage::DestroyElement(std::u16string_view) { return STG_E_INVALIDFUNCTION; }
HRESULT Storage::RenameElement(std::u16string_view, std::u16string_view) { return STG_E_INVALIDFUNCTION; }
HRESULT Storage::MoveElementTo(std::u16string_view, Storage&, std::u16string_view, std::uint32_t) {
  return STG_E_INVALIDFUNCTION;
}
HRESULT Storage::CopyTo(Storage&) { return STG_E_INVALIDFUNCTION; }
HRESULT Storage::SetElementTimes(std::u16string_view) { return STG_E_INVALIDFUNCTION; }
HRESULT Storage::SetStateBits(std::uint32_t, std::uint32_t) { return STG_E_INVALIDFUNCTION; }
HRESULT Storage::Revert() { return STG_E_INVALIDFUNCTION; }

}  // namespace cfb
