#pragma once
// A stream of a compound file as a seekable byte stream. Copying gives a
// second handle on the same data with its own position. Every failure goes
// to OleErrorText with the stream's name and throws FilterException.
#include <cstdint>
#include <string>

#include "container/byte_streams.h"
#include "container/ole_handler.h"
#include "container/ole_object.h"

class OLEStorage;

class OLEStream : public OLEObject, public InOutFile {
 public:
  // Opens or creates (mode with 0x1000, replacing a closed stream of that
  // name) the stream `name` of `parent`.
  OLEStream(OLEStorage& parent, const char16_t* name, std::uint32_t mode);
  OLEStream(const OLEStream& other);
  OLEStream& operator=(const OLEStream&) = delete;
  ~OLEStream() override;

  // Copies up to count bytes from here to the target; returns the bytes read.
  virtual std::uint32_t CopyTo(OLEStream& target, std::uint32_t count);
  // Not supported by the compound files here: throws.
  virtual void SetSize(std::uint32_t size);
  virtual const char16_t* GetName() const;
  // The size, without moving this stream's position.
  virtual std::uint32_t GetSize();

  // Fewer bytes than asked (0 too) at the end; a failed read throws "Data
  // could not be read from the stream '%ls'".
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  void Write(const void* buffer, std::uint32_t count) override;
  // Origin 0: offset taken as unsigned 32-bit; 1 and every other origin
  // (from the end): offset sign-extended. Returns the low 32 bits.
  std::uint32_t Seek(std::int32_t offset, std::uint32_t origin) override;

  OLEHandler<cfb::Stream>* GetHandler() const { return m_Handler; }

 private:
  void TakeName(const char16_t* error_name);

  OLEHandler<cfb::Stream>* m_Handler = nullptr;
  std::u16string m_Name;
};
