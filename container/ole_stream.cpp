/*
 * Passes byte-stream calls on to a cfb::Stream and turns failures into exceptions. One constructor
 * opens or creates the stream, the other clones an existing one; both hang the new handler on the
 * storage's handler and then call TakeName, which fetches the name that GetName and later messages
 * use.
 */
#include "container/ole_stream.h"

#include <memory>
#include <utility>

#include "container/ole_error_text.h"
#include "container/ole_storage.h"
#include "platform/cfb/stgm.h"

OLEStream::OLEStream(OLEStorage& parent, const char16_t* name, std::uint32_t mode) {
  if (!name) OleErrorText(STG_E_INVALIDPOINTER, nullptr);
  mode |= cfb::STGM_SHARE_EXCLUSIVE;
  cfb::Storage& p = parent.GetHandler()->Get();
  std::shared_ptr<cfb::Stream> stream;
  const HRESULT hr = (mode & cfb::STGM_CREATE) ? p.CreateStream(name, mode, &stream)
                                               : p.OpenStream(name, mode, &stream);
  if (Failed(hr)) OleErrorText(hr, name);
  m_Handler = new OLEHandler<cfb::Stream>(std::move(stream), parent.GetHandler());
  TakeName(name);
}

OLEStream::OLEStream(const OLEStream& other) : OLEObject(), InOutFile() {
  std::shared_ptr<cfb::Stream> clone;
  // Storages share their handle when copied, but a stream is cloned to get a position of its own;
  // GetSize depends on this.
  const HRESULT hr = other.m_Handler->Get().Clone(&clone);
  if (Failed(hr)) OleErrorText(hr, other.GetName());
  m_Handler = new OLEHandler<cfb::Stream>(std::move(clone), other.m_Handler->GetParent());
  TakeName(other.GetName());
}

OLEStream::~OLEStream() { m_Handler->Release(); }

void OLEStream::TakeName(const char16_t* error_name) {
  cfb::StatInfo info;
  const HRESULT hr = m_Handler->Get().Stat(&info);
  if (Failed(hr)) {
    // The destructor does not run for a constructor that throws, so the handler is released here.
    m_Handler->Release();
    m_Handler = nullptr;
    OleErrorText(hr, error_name);
  }
  m_Name = std::move(info.name);
}

std::uint32_t OLEStream::Read(void* buffer, std::uint32_t count) {
  if (!buffer && count == 0) return 0;
  std::uint32_t done = 0;
  HRESULT hr = m_Handler->Get().Read(buffer, count, &done);
  // Stricter than Failed(): a success code other than S_OK throws too.
  if (hr != S_OK) {
    // An unreadable or damaged file: say that the stream could not be read.
    if (hr == STG_E_READFAULT || hr == STG_E_DOCFILECORRUPT) hr = S_FALSE;
    OleErrorText(hr, GetName());
  }
  return done;
}

void OLEStream::Write(const void* buffer, std::uint32_t count) {
  std::uint32_t done = 0;
  const HRESULT hr = m_Handler->Get().Write(buffer, count, &done);
  if (Failed(hr)) OleErrorText(hr, GetName());
  // A short write counts as a failure even when the result code reports success.
  if (done < count) OleErrorText(STG_E_CANTSAVE, GetName());
}

std::uint32_t OLEStream::Seek(std::int32_t offset, std::uint32_t origin) {
  std::int64_t move = offset;
  std::uint32_t from = cfb::STREAM_SEEK_END;
  if (origin == 0) {
    // From the start, -1 means position 4294967295, which makes offsets beyond 2 GB reachable;
    // from the current position or the end it stays -1.
    move = static_cast<std::uint32_t>(offset);
    from = cfb::STREAM_SEEK_SET;
  } else if (origin == 1) {
    from = cfb::STREAM_SEEK_CUR;
  }
  std::uint64_t position = 0;
  const HRESULT hr = m_Handler->Get().Seek(move, from, &position);
  if (Failed(hr)) OleErrorText(hr, GetName());
  return static_cast<std::uint32_t>(position);
}

std::uint32_t OLEStream::CopyTo(OLEStream& target, std::uint32_t count) {
  std::uint64_t read = 0;
  std::uint64_t written = 0;
  const HRESULT hr = m_Handler->Get().CopyTo(target.m_Handler->Get(), count, &read, &written);
  if (Failed(hr)) OleErrorText(hr, target.GetName());
  return static_cast<std::uint32_t>(read);
}

void OLEStream::SetSize(std::uint32_t size) {
  const HRESULT hr = m_Handler->Get().SetSize(size);
  if (Failed(hr)) OleErrorText(hr, GetName());
}

const char16_t* OLEStream::GetName() const { return m_Name.c_str(); }

std::uint32_t OLEStream::GetSize() {
  OLEStream copy(*this);
  // Origin 2 takes Seek's from-the-end branch, and the position returned is the size.
  return copy.Seek(0, 2);
}
