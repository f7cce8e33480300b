/*
 * Makes a temporary file at the first write and turns every error into a lasting flag. That flag
 * stops writes but leaves reads to an open file possible; Remove ends both.
 */
#include "container/cf_spill_file.h"

#include <cstdio>

#include "container/sh_file_name.h"
#include "platform/cfb/file_io.h"
#include "platform/win/hresult.h"

CF_SpillFile::CF_SpillFile() = default;

CF_SpillFile::~CF_SpillFile() { Remove(); }

bool CF_SpillFile::Open() noexcept {
  if (m_File) return true;
  // A failed creation is not tried again, and a write after Remove cannot bring a new file into
  // being.
  if (m_Failed || m_Removed) return false;
  try {
    sh_FileName name;
    name.CreateTempName("qcf");
    // Stored before the open, so Remove deletes the file even if opening it fails.
    m_Path = name.GetFullPath();
    cfb::FileOpenRequest request;
    request.path = m_Path;
    request.create = true;
    request.replace = true;  // the file was created just now, empty, and is ours
    request.lock = cfb::FileLock::kExclusive;
    std::unique_ptr<cfb::FileIo> file;
    if (::Failed(cfb::OpenFileIo(request, &file)) || !file) {
      m_Failed = true;
      return false;
    }
    m_File = std::move(file);
    m_Made = true;
    return true;
  } catch (...) {
    m_Failed = true;
    return false;
  }
}

bool CF_SpillFile::Write(std::uint64_t offset, const void* data, std::size_t count) noexcept {
  if (m_Failed || !Open()) return false;
  if (::Failed(m_File->WriteAt(offset, data, count))) m_Failed = true;
  return !m_Failed;
}

bool CF_SpillFile::Read(std::uint64_t offset, void* data, std::size_t count) noexcept {
  // Blocks written before a failure still read back.
  if (!m_File) return false;
  std::size_t done = 0;
  // A short read counts as a failure too.
  if (::Failed(m_File->ReadAt(offset, data, count, &done)) || done != count) {
    m_Failed = true;
    return false;
  }
  return true;
}

void CF_SpillFile::Remove() noexcept {
  m_Removed = true;
  if (m_File) {
    m_File->Close();  // nothing in it is wanted any more
    m_File.reset();
  }
  if (!m_Path.empty()) {
    std::remove(m_Path.c_str());
    // With the path cleared, the destructor's Remove cannot delete a later file of the same name.
    m_Path.clear();
  }
}
