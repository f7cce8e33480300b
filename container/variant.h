#pragma once
// The tagged value of the container: empty, one scalar, or an array of
// scalars, with its compact stored form:
//   u16 header = tag (bits 0-9) + element size x 1024 (bits 10-15),
//   u32 byte size (array form only), then the value or the array's bytes,
// all little-endian. Tag bits 0-1 are the kind (1 character-like, 2 integer,
// 3 floating point), bit 2 the array form, bits 4-6 the type in its kind.
// "long" is 32-bit and a wide character one UTF-16 unit, on every platform.
#include <cstdint>
#include <vector>

#include "container/byte_streams.h"

namespace Variant_private {
class Case;
}

class Variant {
 public:
  enum Tag : std::uint16_t {
    kEmpty = 0x00,
    kBool = 0x11,
    kBoolArray = 0x15,
    kChar = 0x21,
    kCharArray = 0x25,
    kWChar = 0x31,
    kWCharArray = 0x35,
    kShort = 0x12,
    kShortArray = 0x16,
    kLong = 0x22,
    kLongArray = 0x26,
    kUShort = 0x32,
    kUShortArray = 0x36,
    kULong = 0x42,
    kULongArray = 0x46,
    kFloat = 0x13,
    kFloatArray = 0x17,
    kDouble = 0x23,
    kDoubleArray = 0x27,
  };
  static constexpr std::uint16_t kArrayBit = 0x04;
  static constexpr std::size_t kValueSize = 16;

  Variant();
  explicit Variant(const std::uint16_t& value);  // the code file's version numbers
  explicit Variant(bool value);
  explicit Variant(char value);
  explicit Variant(char16_t value);
  explicit Variant(std::int16_t value);
  explicit Variant(std::int32_t value);
  explicit Variant(std::uint32_t value);
  explicit Variant(float value);
  explicit Variant(double value);
  // An array of a known array tag; its element size is the type's width.
  static Variant Array(std::uint16_t tag, const void* data, std::uint32_t byteSize);

  Variant(const Variant& other);
  Variant& operator=(const Variant& other);
  virtual ~Variant();

  // Deep copy; assigning a value to itself keeps it.
  void Assign(const Variant& other);
  // Frees array data and zeroes the value; the tag and element size stay.
  void Clear();
  void SetHeader(std::uint16_t header);
  // Array form only: byteSize zero bytes.
  void AllocateData(std::uint32_t byteSize);

  // short, long, unsigned short, unsigned long (as signed); else 0.
  std::int32_t AsInteger() const;
  // float and double; else 0.0 (integers are not converted).
  double AsDouble() const;

  std::uint16_t GetTag() const { return static_cast<std::uint16_t>(m_Tag); }
  std::uint16_t GetElementSize() const { return m_ElementSize; }
  std::uint16_t GetHeader() const { return static_cast<std::uint16_t>(static_cast<unsigned>(m_Tag) | (static_cast<unsigned>(m_ElementSize) << 10u)); }
  bool IsArray() const { return (m_Tag & kArrayBit) != 0; }
  // The single form's value area (host order).
  const unsigned char* GetValue() const { return m_Value; }
  // The array form's bytes.
  const unsigned char* GetData() const { return m_Data.data(); }
  std::uint32_t GetByteSize() const { return static_cast<std::uint32_t>(m_Data.size()); }

  // Throws FilterException for a tag outside the known set.
  void Write(OutStream& out) const;
  // False for a short or inconsistent input, leaving what was read so far.
  // Array bytes are taken as they arrive, so a damaged size cannot make it
  // allocate more than the input really holds.
  bool Read(InStream& in);

  friend bool operator==(const Variant& a, const Variant& b);

 private:
  friend class Variant_private::Case;

  std::uint32_t m_Tag = 0;
  std::uint16_t m_ElementSize = 0;
  unsigned char m_Value[kValueSize] = {};
  std::vector<unsigned char> m_Data;
};
