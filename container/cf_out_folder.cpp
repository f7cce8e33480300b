/*
 * Forwards folder operations to the shared storage, naming the folder by the number the storage
 * gave it. The objects hold only that number and a closed flag. Each number opened must be
 * reported back as closed or abandoned, even if no object could be made for it.
 */
#include "container/cf_out_folder.h"

#include "container/cf_ole_out_storage.h"
#include "container/filter_exception.h"

CF_OutFolderImpl::CF_OutFolderImpl(std::shared_ptr<CF_OLEOutStorage> storage, std::uint32_t folder)
    : m_OutStorage(std::move(storage)), m_Folder(folder) {}

CF_OutFolderImpl::~CF_OutFolderImpl() {
  if (!m_Closed) m_OutStorage->FolderAbandoned(m_Folder);
}

void CF_OutFolderImpl::CheckOpen() const {
  if (m_Closed) ThrowFilterException("The folder of the code file is closed");
}

// Works on a closed folder too, since properties are not tied to a folder.
void CF_OutFolderImpl::SetProperty(std::uint32_t id, const Variant& value) { m_OutStorage->SetProperty(id, value); }

std::unique_ptr<CF_OutStream> CF_OutFolderImpl::CreateStream(const char* name, std::uint32_t elementNumber,
                                                             std::uint32_t compressMode) {
  CheckOpen();
  return m_OutStorage->CreateFolderStream(m_Folder, name, elementNumber, compressMode);
}

void CF_OutFolderImpl::RenameStream(const char* oldName, std::uint32_t oldNumber, const char* newName,
                                    std::uint32_t newNumber) {
  CheckOpen();
  m_OutStorage->RenameFolderStream(m_Folder, oldName, oldNumber, newName, newNumber);
}

std::unique_ptr<CF_OutFolder> CF_OutFolderImpl::CreateFolder(const char* name, std::uint32_t elementNumber) {
  CheckOpen();
  const std::uint32_t sub = m_OutStorage->OpenSubFolder(m_Folder, name, elementNumber);
  try {
    return std::make_unique<CF_OutFolderImpl>(m_OutStorage, sub);
  } catch (...) {
    // No object exists whose destructor could report the opened sub-folder, so it is done here.
    m_OutStorage->FolderAbandoned(sub);
    throw;
  }
}

void CF_OutFolderImpl::Renumber(std::span<const std::uint32_t> table) {
  CheckOpen();
  m_OutStorage->RenumberFolder(m_Folder, table);
}

void CF_OutFolderImpl::Close() {
  if (m_Closed) return;
  // Set before the call, so that if FolderClosed throws, the destructor does not report the folder
  // a second time.
  m_Closed = true;
  m_OutStorage->FolderClosed(m_Folder);
}

std::unique_ptr<CF_OutFolder> CreateRootFolder(std::shared_ptr<CF_OLEOutStorage> storage) {
  const std::uint32_t root = storage->OpenRootFolder();
  try {
    // The pointer is copied, not moved, because the handler below still needs it.
    return std::make_unique<CF_OutFolderImpl>(storage, root);
  } catch (...) {
    storage->FolderAbandoned(root);
    throw;
  }
}
