#include "container/cf_out_folder.h"

#include "container/cf_ole_out_storage.h"
#include "container/filter_exception.h"

CF_OutFolderImpl::CF_OutFolderImpl(std::shared_ptr<CF_OLEOutStorage> storage, const std::string& prefix)
    : CF_NameComposer(prefix), m_OutStorage(std::move(storage)), m_State(&m_OutStorage->FolderOpened(GetPrefix())) {}

CF_OutFolderImpl::~CF_OutFolderImpl() {
  if (!m_Closed) m_OutStorage->FolderAbandoned(*m_State);
}

void CF_OutFolderImpl::CheckOpen() const {
  if (m_Closed) ThrowFilterException("The folder of the code file is closed");
}

void CF_OutFolderImpl::SetProperty(std::uint32_t id, const Variant& value) { m_OutStorage->SetProperty(id, value); }

std::unique_ptr<CF_OutStream> CF_OutFolderImpl::CreateStream(const char* name, std::uint32_t elementNumber,
                                                             std::uint32_t compressMode) {
  CheckOpen();
  return m_OutStorage->CreateStream(ComposeName(name).c_str(), elementNumber, compressMode);
}

void CF_OutFolderImpl::RenameStream(const char* oldName, std::uint32_t oldNumber, const char* newName,
                                    std::uint32_t newNumber) {
  CheckOpen();
  m_OutStorage->RenameStream(ComposeName(oldName).c_str(), oldNumber, ComposeName(newName).c_str(), newNumber);
}

std::unique_ptr<CF_OutFolder> CF_OutFolderImpl::CreateFolder(const char* name, std::uint32_t elementNumber) {
  CheckOpen();
  const std::uint32_t index = m_OutStorage->AddFolderChild(*m_State, name, elementNumber);
  return std::make_unique<CF_OutFolderImpl>(m_OutStorage, ComposeFolderName(index));
}

void CF_OutFolderImpl::Renumber(std::span<const std::uint32_t> table) {
  CheckOpen();
  m_OutStorage->RenumberFolder(*m_State, table);
}

void CF_OutFolderImpl::Close() {
  if (m_Closed) return;
  m_Closed = true;
  m_OutStorage->FolderClosed(GetPrefix(), *m_State);
}

std::unique_ptr<CF_OutFolder> CreateRootFolder(std::shared_ptr<CF_OLEOutStorage> storage) {
  return std::make_unique<CF_OutFolderImpl>(std::move(storage), std::string());
}
