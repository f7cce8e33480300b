#pragma once
// One storage of an open compound file: the root (the file itself) or a
// storage inside it. Handles are shared_ptr-owned; each handle that is open
// on an element keeps the whole file alive, in any order of release.
// Every element is opened share-exclusive: a second opening of an element
// that is still open fails with STG_E_ACCESSDENIED.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/cfb/guid.h"
#include "platform/cfb/stat_info.h"
#include "platform/win/hresult.h"

namespace cfb {

namespace detail {
class FileState;
}
class ElementEnumerator;
class Stream;

class Storage {
 public:
  // Made by the compound-file functions and by a parent storage.
  Storage(std::shared_ptr<detail::FileState> file, std::uint32_t entry, std::uint32_t mode);
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  // mode: STGM_CREATE (replace a closed element of that name, else
  // STG_E_FILEALREADYEXISTS), access bits, STGM_SHARE_EXCLUSIVE (required).
  HRESULT CreateStream(std::u16string_view name, std::uint32_t mode, std::shared_ptr<Stream>* out);
  HRESULT OpenStream(std::u16string_view name, std::uint32_t mode, std::shared_ptr<Stream>* out);
  HRESULT CreateStorage(std::u16string_view name, std::uint32_t mode, std::shared_ptr<Storage>* out);
  HRESULT OpenStorage(std::u16string_view name, std::uint32_t mode, std::shared_ptr<Storage>* out);
  HRESULT EnumElements(std::unique_ptr<ElementEnumerator>* out) const;
  HRESULT Stat(StatInfo* out) const;
  HRESULT SetClass(const Guid& clsid);
  // Writes what streams hold in memory of whole sectors; the file becomes
  // valid only with Close.
  HRESULT Commit();
  // The root: writes the file (when created) and gives it up; every handle
  // of the file is reverted afterwards, and a failure is reported here and
  // by every later call. Other storages: Release.
  HRESULT Close();
  // Gives this handle up (also done by the destructor); later calls on it
  // give STG_E_REVERTED. Never writes: a created file that is released
  // without Close stays unfinished.
  void Release();

  // Not supported: STG_E_INVALIDFUNCTION.
  HRESULT DestroyElement(std::u16string_view name);
  HRESULT RenameElement(std::u16string_view old_name, std::u16string_view new_name);
  HRESULT MoveElementTo(std::u16string_view name, Storage& destination, std::u16string_view new_name,
                        std::uint32_t flags);
  HRESULT CopyTo(Storage& destination);
  HRESULT SetElementTimes(std::u16string_view name);
  HRESULT SetStateBits(std::uint32_t bits, std::uint32_t mask);
  HRESULT Revert();

 private:
  HRESULT Usable() const;
  HRESULT Child(std::u16string_view name, std::uint32_t mode, std::uint8_t type, bool create, std::uint32_t* id);

  std::shared_ptr<detail::FileState> file_;
  std::uint32_t entry_;
  std::uint32_t mode_;
  bool released_ = false;
};

}  // namespace cfb
