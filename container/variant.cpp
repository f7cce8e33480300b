/*
 * Holds a tagged value, single or array, and moves it to and from a byte stream. A single value
 * sits in m_Value in the machine's own byte order, an array as plain bytes in m_Data. Write and
 * Read handle the header themselves, then FindCase picks the Case object that handles the payload
 * for the tag. A tag without a case makes Write throw and Read return false.
 */
#include "container/variant.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "container/filter_exception.h"
#include "container/little_endian.h"
#include "container/read_up_to.h"

namespace Variant_private {

// Per-type writing and reading behind one tag pair (single and array). The
// base serves the empty tag: nothing to write or read.
class Case {
 public:
  virtual ~Case() = default;
  virtual void Write(OutStream& /*out*/, const Variant& /*value*/, std::uint32_t /*byteCount*/) const {}
  // byteCount: the array's stored byte size (array form only).
  virtual std::uint32_t Read(InStream& /*in*/, Variant& /*value*/, std::uint32_t /*byteCount*/) const { return 0; }
  virtual std::uint16_t Width() const { return 0; }

 protected:
  // The cases below reach a variant's storage for reading in through these two accessors.
  static unsigned char* ValueArea(Variant& v) { return v.m_Value; }
  static std::vector<unsigned char>& Data(Variant& v) { return v.m_Data; }
};

}  // namespace Variant_private

namespace {

using Variant_private::Case;

// One stateless object serves both the single and the array tag of T, with IsArray choosing the
// path. Single values are converted to and from little-endian, while array bytes pass through
// unchanged.
template <typename T>
class VariantCaseImpl final : public Case {
 public:
  static constexpr std::uint16_t kWidth = sizeof(T);

  std::uint16_t Width() const override { return kWidth; }

  void Write(OutStream& out, const Variant& value, std::uint32_t byteCount) const override {
    if (value.IsArray()) {
      if (byteCount) out.Write(value.GetData(), byteCount);
      return;
    }
    // Eight bytes hold the widest type, double; just the first kWidth of them are written.
    unsigned char bytes[8] = {};
    const unsigned char* area = value.GetValue();
    // These types, like char16_t below, are taken from the value area directly, because AsInteger
    // returns 0 for their tags.
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, char>) {
      bytes[0] = area[0];
    } else if constexpr (std::is_same_v<T, char16_t>) {
      char16_t unit = 0;
      std::memcpy(&unit, area, sizeof unit);
      PutU16(bytes, unit);
    } else if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::uint16_t>) {
      PutU16(bytes, static_cast<std::uint16_t>(value.AsInteger()));
    } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t>) {
      // For an unsigned value the trip through int32_t keeps the bits: 0xFFFFFFFF comes back as -1
      // and is cast to 0xFFFFFFFF again.
      PutU32(bytes, static_cast<std::uint32_t>(value.AsInteger()));
    } else if constexpr (std::is_same_v<T, float>) {
      const auto f = static_cast<float>(value.AsDouble());
      std::uint32_t bits = 0;
      // The bits go through an integer so that PutU32 can fix the byte order.
      std::memcpy(&bits, &f, sizeof bits);
      PutU32(bytes, bits);
    } else {
      static_assert(std::is_same_v<T, double>);
      const double d = value.AsDouble();
      std::uint64_t bits = 0;
      std::memcpy(&bits, &d, sizeof bits);
      PutU64(bytes, bits);
    }
    out.Write(bytes, kWidth);
  }

  std::uint32_t Read(InStream& in, Variant& value, std::uint32_t byteCount) const override {
    if (value.IsArray()) return ReadArray(in, Data(value), byteCount);
    unsigned char bytes[8] = {};
    const std::uint32_t got = ReadUpTo(in, bytes, kWidth);
    // On a short read the bytes that did arrive are kept as they came, and the smaller count lets
    // Variant::Read report the failure.
    if (got < kWidth) {
      std::memcpy(ValueArea(value), bytes, got);
      return got;
    }
    unsigned char* area = ValueArea(value);
    if constexpr (kWidth == 1) {
      area[0] = bytes[0];
    } else if constexpr (kWidth == 2) {
      const std::uint16_t v = GetU16(bytes);
      std::memcpy(area, &v, 2);
    } else if constexpr (kWidth == 4) {
      const std::uint32_t v = GetU32(bytes);
      std::memcpy(area, &v, 4);
    } else {
      const std::uint64_t v = GetU64(bytes);
      std::memcpy(area, &v, 8);
    }
    return got;
  }

 private:
  // Grows as bytes arrive: at most one chunk more than the input holds.
  static std::uint32_t ReadArray(InStream& in, std::vector<unsigned char>& data, std::uint32_t byteSize) {
    static constexpr std::uint32_t kChunk = 64 * 1024;
    data.clear();
    std::uint32_t have = 0;
    while (have < byteSize) {
      // The stored size may claim far more than the stream holds, so memory is taken step by step.
      // For 100000 bytes the steps are 65536 and 34464; if the input ends at 70000, the second
      // step gets 4464 and the array is trimmed to 70000.
      const std::uint32_t step = std::min(kChunk, byteSize - have);
      data.resize(have + step);
      const std::uint32_t got = ReadUpTo(in, data.data() + have, step);
      have += got;
      // ReadUpTo comes back short only at the end of the input, so another round would gain
      // nothing.
      if (got < step) break;
    }
    data.resize(have);
    return have;
  }
};

const Case kEmptyCase;
const VariantCaseImpl<bool> kBoolCase;
const VariantCaseImpl<char> kCharCase;
const VariantCaseImpl<char16_t> kWCharCase;
const VariantCaseImpl<std::int16_t> kShortCase;
const VariantCaseImpl<std::int32_t> kLongCase;
const VariantCaseImpl<std::uint16_t> kUShortCase;
const VariantCaseImpl<std::uint32_t> kULongCase;
const VariantCaseImpl<float> kFloatCase;
const VariantCaseImpl<double> kDoubleCase;

constexpr std::uint32_t kTableSize = 71;

// Slots not set here stay null, which is how FindCase reports an unknown tag inside the table's
// range.
struct CaseTable {
  const Case* entries[kTableSize] = {};
  CaseTable() {
    entries[Variant::kEmpty] = &kEmptyCase;
    entries[Variant::kBool] = entries[Variant::kBoolArray] = &kBoolCase;
    entries[Variant::kChar] = entries[Variant::kCharArray] = &kCharCase;
    entries[Variant::kWChar] = entries[Variant::kWCharArray] = &kWCharCase;
    entries[Variant::kShort] = entries[Variant::kShortArray] = &kShortCase;
    entries[Variant::kLong] = entries[Variant::kLongArray] = &kLongCase;
    entries[Variant::kUShort] = entries[Variant::kUShortArray] = &kUShortCase;
    entries[Variant::kULong] = entries[Variant::kULongArray] = &kULongCase;
    entries[Variant::kFloat] = entries[Variant::kFloatArray] = &kFloatCase;
    entries[Variant::kDouble] = entries[Variant::kDoubleArray] = &kDoubleCase;
  }
};

const Case* FindCase(std::uint32_t tag) {
  static const CaseTable table;
  return tag < kTableSize ? table.entries[tag] : nullptr;
}

template <typename T>
void Store(unsigned char* area, T value) {
  // Copying bytes works whatever the alignment of area, which a cast to T* would not.
  std::memcpy(area, &value, sizeof value);
}

template <typename T>
T Load(const unsigned char* area) {
  T value;
  std::memcpy(&value, area, sizeof value);
  return value;
}

}  // namespace

Variant::Variant() = default;

Variant::Variant(const std::uint16_t& value) : m_Tag(kUShort), m_ElementSize(2) { Store(m_Value, value); }
Variant::Variant(bool value) : m_Tag(kBool), m_ElementSize(1) { m_Value[0] = value ? 1 : 0; }
Variant::Variant(char value) : m_Tag(kChar), m_ElementSize(1) { Store(m_Value, value); }
Variant::Variant(char16_t value) : m_Tag(kWChar), m_ElementSize(2) { Store(m_Value, value); }
Variant::Variant(std::int16_t value) : m_Tag(kShort), m_ElementSize(2) { Store(m_Value, value); }
Variant::Variant(std::int32_t value) : m_Tag(kLong), m_ElementSize(4) { Store(m_Value, value); }
Variant::Variant(std::uint32_t value) : m_Tag(kULong), m_ElementSize(4) { Store(m_Value, value); }
Variant::Variant(float value) : m_Tag(kFloat), m_ElementSize(4) { Store(m_Value, value); }
Variant::Variant(double value) : m_Tag(kDouble), m_ElementSize(8) { Store(m_Value, value); }

// byteSize counts bytes, not elements, and data may be null when it is 0. The bytes are copied, so
// the caller keeps its buffer. A tag for a single value is refused like an unknown one.
Variant Variant::Array(std::uint16_t tag, const void* data, std::uint32_t byteSize) {
  const Case* c = FindCase(tag);
  if (!c || !(tag & kArrayBit)) ThrowFilterException("Variant of unknown type %u", static_cast<unsigned>(tag));
  Variant v;
  v.m_Tag = tag;
  v.m_ElementSize = c->Width();
  const auto* p = static_cast<const unsigned char*>(data);
  if (byteSize) v.m_Data.assign(p, p + byteSize);
  return v;
}

Variant::Variant(const Variant& other) { Assign(other); }

Variant& Variant::operator=(const Variant& other) {
  Assign(other);
  return *this;
}

Variant::~Variant() = default;

void Variant::Assign(const Variant& other) {
  // Without this test, Clear would wipe the source before it is copied.
  if (&other == this) return;
  // Has to run before the tag changes, since Clear asks IsArray about the old content to decide
  // whether m_Data must be freed.
  Clear();
  m_Tag = other.m_Tag;
  m_ElementSize = other.m_ElementSize;
  if (other.IsArray()) {
    m_Data = other.m_Data;
  } else {
    std::memcpy(m_Value, other.m_Value, kValueSize);
  }
}

void Variant::Clear() {
  // Swapping with a temporary gives the memory back, where clear() would keep the capacity. Tag
  // and element size stay as they are.
  if (IsArray()) std::vector<unsigned char>().swap(m_Data);
  // The whole area is zeroed because operator== compares all kValueSize bytes, including those
  // behind a shorter value.
  std::memset(m_Value, 0, kValueSize);
}

void Variant::SetHeader(std::uint16_t header) {
  // The low ten bits are the tag and the upper six the element size: header 0x1003 gives tag 3 and
  // size 4.
  m_Tag = header & 0x3FFu;
  m_ElementSize = static_cast<std::uint16_t>(header >> 10);
}

void Variant::AllocateData(std::uint32_t byteSize) {
  if (IsArray()) m_Data.assign(byteSize, 0);
}

// Converts between integer widths only: other tags, bool and char included, give 0. A kULong above
// 0x7FFFFFFF comes out negative.
std::int32_t Variant::AsInteger() const {
  switch (m_Tag) {
    case kShort:
      return Load<std::int16_t>(m_Value);
    case kLong:
      return Load<std::int32_t>(m_Value);
    case kUShort:
      return Load<std::uint16_t>(m_Value);
    case kULong:
      return static_cast<std::int32_t>(Load<std::uint32_t>(m_Value));
    default:
      return 0;
  }
}

// Integer tags are not converted and give 0.0.
double Variant::AsDouble() const {
  switch (m_Tag) {
    case kFloat:
      return Load<float>(m_Value);
    case kDouble:
      return Load<double>(m_Value);
    default:
      return 0.0;
  }
}

void Variant::Write(OutStream& out) const {
  const Case* c = FindCase(m_Tag);
  // Thrown before the first byte goes out, so an unknown tag leaves the stream as it was.
  if (!c) ThrowFilterException("Variant of unknown type %u", static_cast<unsigned>(m_Tag));
  unsigned char head[6];
  PutU16(head, GetHeader());
  if (IsArray()) {
    // An array carries its byte size behind the header: three shorts take 2 + 4 + 6 = 12 bytes.
    PutU32(head + 2, GetByteSize());
    out.Write(head, 6);
    c->Write(out, *this, GetByteSize());
  } else {
    out.Write(head, 2);
    c->Write(out, *this, m_ElementSize);
  }
}

bool Variant::Read(InStream& in) {
  // The old content goes first, so after a false result the variant may hold a new header with
  // partial data, but no old value.
  Clear();
  unsigned char head[4];
  if (ReadUpTo(in, head, 2) < 2) return false;
  SetHeader(GetU16(head));
  const Case* c = FindCase(m_Tag);
  if (!c) return false;
  if (IsArray()) {
    if (ReadUpTo(in, head, 4) < 4) return false;
    const std::uint32_t byteSize = GetU32(head);
    return c->Read(in, *this, byteSize) == byteSize;
  }
  // This also checks the header against the type: a kLong whose header says size 2 still reads
  // four bytes and fails, as 4 is not 2. The empty tag reads nothing and passes only with size 0.
  return c->Read(in, *this, 0) == m_ElementSize;
}

// Compares type and bytes, not numeric value: a short 5 differs from a long 5, and 0.0 differs
// from -0.0.
bool operator==(const Variant& a, const Variant& b) {
  if (a.m_Tag != b.m_Tag || a.m_ElementSize != b.m_ElementSize) return false;
  return a.IsArray() ? a.m_Data == b.m_Data : std::memcmp(a.m_Value, b.m_Value, Variant::kValueSize) == 0;
}
