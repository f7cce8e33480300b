#pragma once
// Numbered values kept in one section of an OLE property-set stream, the
// container's record of its format version. The stored form is the published
// one with the container's own habits, which both plug-ins read: VT_BOOL in
// one byte, a VT_LPWSTR length counted in bytes, property 0 as a bare 32-bit
// number and an all-zero format id.
//
// Property 0xFFFF8001 carries, as an array of unsigned longs, the properties
// that loading could not convert: u32 N, then N records {u32 id, u32 VT,
// Variant in its stored form}; Save writes those records back first. Saving
// counts only the records it really writes.
#include <cstdint>
#include <map>
#include <string>

#include "container/byte_streams.h"
#include "container/variant.h"

class OLEStorage;

class Property {
 public:
  Property() = default;
  Property(std::uint32_t propertyId, const Variant& propertyValue) : id(propertyId), value(propertyValue) {}
  virtual ~Property() = default;
  Property(const Property&) = default;
  Property& operator=(const Property&) = default;

  std::uint32_t id = 0;
  Variant value;
};

// The 16-byte format id of the section.
class PS_Stat {
 public:
  virtual ~PS_Stat() = default;
  virtual void Write(OutStream& out) const = 0;
  // False when fewer than 16 bytes arrive.
  virtual bool Read(InStream& in) = 0;
};

class PS_StatImpl : public PS_Stat {
 public:
  void Write(OutStream& out) const override;
  bool Read(InStream& in) override;
  const unsigned char* FormatId() const { return m_FormatId; }

 private:
  unsigned char m_FormatId[16] = {};
};

class PropertySet {
 public:
  static constexpr std::uint32_t kRawPropertiesId = 0xFFFF8001u;

  explicit PropertySet(const char16_t* streamName);
  PropertySet(const PropertySet&) = delete;
  PropertySet& operator=(const PropertySet&) = delete;
  virtual ~PropertySet();

  // A property of the same id is replaced.
  void Set(const Property& property);
  // In ascending id order (ids compared unsigned); throws past the end.
  Property& At(std::uint32_t index);
  const Property& At(std::uint32_t index) const;
  std::uint32_t Count() const { return static_cast<std::uint32_t>(m_Properties.size()); }
  // The property of that id, or null.
  const Property* Get(std::int32_t id) const;
  const std::u16string& GetStreamName() const { return m_StreamName; }
  const PS_StatImpl& GetStat() const { return m_Stat; }

  // Writes the whole stream anew (creating or replacing it) in the storage.
  void Save(OLEStorage storage) const;
  // The stream's bytes as Save writes them.
  void SaveTo(OutStream& out) const;

  // Replaces the properties with those of the stream in the storage. A read
  // that comes up short throws "Can not read the stream %s"; the properties
  // read before it stay.
  void Load(OLEStorage storage);
  // The same over a stream's bytes (size: the stream's length).
  void LoadFrom(InFile& in, std::uint32_t size);

 private:
  std::u16string m_StreamName;
  std::map<std::uint32_t, Property> m_Properties;
  PS_StatImpl m_Stat;
};
