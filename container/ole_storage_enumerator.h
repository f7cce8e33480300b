#pragma once
// Walks the elements of one storage (in sibling order) and saves or loads
// them as element records:
//   kind u8 (1 storage, 0 stream; 0xFF ends a storage's list),
//   name length u32 (UTF-16 units with the terminator), the name's units,
//   storage: class id (16 bytes), one record per child, then 0xFF;
//   stream: size u32, then the bytes.
// All numbers little-endian.
#include <cstdint>
#include <memory>
#include <string>

#include "container/byte_streams.h"
#include "container/ole_object.h"
#include "container/ole_storage.h"
#include "platform/cfb/element_enumerator.h"

class OLEStream;

class OLEStorageEnumerator : public OLEObject {
 public:
  // Before the first element. A storage opened write-only has no elements
  // to walk (Reset and Next find none).
  explicit OLEStorageEnumerator(OLEStorage& storage);
  OLEStorageEnumerator(const OLEStorageEnumerator&) = delete;
  OLEStorageEnumerator& operator=(const OLEStorageEnumerator&) = delete;
  ~OLEStorageEnumerator() override;

  virtual void Reset();
  // step 0: true, staying; otherwise moves step elements on. False at the
  // end (there is then no current element until Reset).
  virtual bool Next(std::uint32_t step);
  // The current element, or null.
  virtual const char16_t* GetName() const;
  virtual bool IsStorage() const;
  // From the start, the element whose name equals `name` unit for unit.
  virtual bool Find(const char16_t* name);
  virtual OLEStorage OpenStorage(std::uint32_t mode);
  virtual OLEStream OpenStream(std::uint32_t mode);
  // Writes the current element, and for a storage everything below it.
  virtual void SaveElementTo(OutStream& out);
  // Reads one element record and creates the element (and everything
  // below it) in the enumerated storage. False, creating nothing, when no
  // record starts here: the end of the input, the 0xFF that closes a list,
  // an unknown kind or a name cut short or longer than a name can be.
  virtual bool LoadElementFrom(InStream& in);
  // Of the current element: a storage's total size, a stream's size.
  virtual std::uint32_t GetSize();

 private:
  OLEStorage m_Storage;
  std::unique_ptr<cfb::ElementEnumerator> m_Elements;
  std::u16string m_Name;
  bool m_HasCurrent = false;
  bool m_IsStorage = false;
};
