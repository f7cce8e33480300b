/*
 * Creates and opens compound files and hands back their root storage. The path versions turn the
 * mode into a file request and a lock, open the file, then pass it to the versions that work on a
 * given I/O layer. Those build the shared FileState, which the returned Storage keeps alive. Each
 * function clears the result first, so a failure leaves it null.
 */
#include "platform/cfb/compound_file.h"

#include <utility>

#include "platform/cfb/file_state.h"
#include "platform/cfb/mode_check.h"
#include "platform/win/unicode.h"

namespace cfb {

using detail::CheckMode;
using detail::FileState;
using detail::ModeUse;

HRESULT CreateCompoundFile(const std::string& path, std::uint32_t mode, std::shared_ptr<Storage>* out) {
  out->reset();
  // Checked before the file is opened, so that a bad mode cannot create or replace anything on
  // disk.
  if (HRESULT hr = CheckMode(mode, ModeUse::kCreateFile); Failed(hr)) return hr;
  FileOpenRequest request;
  request.path = path;
  request.create = true;
  request.replace = (mode & STGM_CREATE) != 0;
  request.lock = FileLock::kExclusive;
  std::unique_ptr<FileIo> io;
  if (HRESULT hr = OpenFileIo(request, &io); Failed(hr)) return hr;
  return CreateCompoundFileOn(std::move(io), win::Utf8ToUtf16(path), mode, out);
}

HRESULT OpenCompoundFile(const std::string& path, std::uint32_t mode, std::shared_ptr<Storage>* out) {
  out->reset();
  if (HRESULT hr = CheckMode(mode, ModeUse::kOpenFile); Failed(hr)) return hr;
  const std::uint32_t share = mode & STGM_SHARE_MASK;
  FileOpenRequest request;
  request.path = path;
  // Both of these share modes keep other readers out, which a shared lock could not do; the
  // remaining modes let them in.
  request.lock = (share == STGM_SHARE_EXCLUSIVE || share == STGM_SHARE_DENY_READ) ? FileLock::kExclusive
                                                                                  : FileLock::kShared;
  std::unique_ptr<FileIo> io;
  if (HRESULT hr = OpenFileIo(request, &io); Failed(hr)) return hr;
  return OpenCompoundFileOn(std::move(io), win::Utf8ToUtf16(path), mode, out);
}

HRESULT CreateCompoundFileOn(std::unique_ptr<FileIo> io, std::u16string name, std::uint32_t mode,
                             std::shared_ptr<Storage>* out) {
  out->reset();
  // The I/O layer is owned from here on: it is released on an early error return too, and the
  // caller does not get it back.
  if (!io) return STG_E_INVALIDPOINTER;
  if (HRESULT hr = CheckMode(mode, ModeUse::kCreateFile); Failed(hr)) return hr;
  auto file = std::make_shared<FileState>(std::move(io), true, std::move(name));
  file->InitEmpty();
  *out = std::make_shared<Storage>(std::move(file), 0, mode);
  return S_OK;
}

HRESULT OpenCompoundFileOn(std::unique_ptr<FileIo> io, std::u16string name, std::uint32_t mode,
                           std::shared_ptr<Storage>* out) {
  out->reset();
  if (!io) return STG_E_INVALIDPOINTER;
  if (HRESULT hr = CheckMode(mode, ModeUse::kOpenFile); Failed(hr)) return hr;
  auto file = std::make_shared<FileState>(std::move(io), false, std::move(name));
  // The whole file is checked before a Storage exists, so damage shows up here as an error. The
  // root is entry 0 because Load adds it ahead of its children.
  if (HRESULT hr = file->Load(); Failed(hr)) return hr;
  *out = std::make_shared<Storage>(std::move(file), 0, mode);
  return S_OK;
}

}  // namespace cfb
