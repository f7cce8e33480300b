#pragma once
// The code-file reader: opens "QuillonCodeFile" of the storage
// "QuillonTextAndCode", checks the format version in the property set beside
// it (1.0: names inline in the directory; 1.1 and 0.x: name ids and a name
// table; 1.2 and 2.0 on are refused), loads the directory and the names and
// hands out logical streams (see container/cf_ole_out_storage.h for the
// layout). Every count, length and offset of the file is checked against
// the bytes that remain before it is used; offsets are computed in 64 bits.
// Compressed streams inflate with window bits 10, bounded by an output
// limit per stream.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "container/property_set.h"
#include "import/reader/cf_in_storage.h"
#include "import/reader/flat_lookup.h"
#include "import/reader/in_pager.h"

class OLEStorage;
class CF_OLEInStream;

class CF_OLEInStorage final : public CF_EnumerableInStorage,
                              public CF_Reader,
                              public std::enable_shared_from_this<CF_OLEInStorage> {
 public:
  // Most bytes one compressed stream may inflate to, by default.
  static constexpr std::uint64_t kDefaultInflateLimit = 256ull << 20;

  // Opens the code file of the storage "QuillonTextAndCode"; throws on any
  // damage, an unsupported version or a missing stream.
  static std::shared_ptr<CF_OLEInStorage> Create(const OLEStorage& storage);
  // The same over the code file's bytes and an already loaded property set.
  static std::shared_ptr<CF_OLEInStorage> CreateOver(std::unique_ptr<InFile> codeFile, const PropertySet& properties);
  CF_OLEInStorage(const CF_OLEInStorage&) = delete;
  CF_OLEInStorage& operator=(const CF_OLEInStorage&) = delete;
  ~CF_OLEInStorage() override;

  Variant GetProperty(std::uint32_t id) override;
  std::unique_ptr<CF_InStream> OpenStream(const char* name, std::uint32_t elementNumber) override;
  // OpenStream's stream made at `place` (sizeof(CF_OLEInStream) bytes
  // aligned for it), which the caller destroys; null where OpenStream
  // gives null. Folders open their members so, without an allocation each.
  CF_OLEInStream* OpenStreamAt(void* place, std::string_view name, std::uint32_t elementNumber);
  // OpenStreamAt, except that a stream its chunk list shows to hold no
  // bytes (stored, no chunk or one chunk of none) is not made: `empty` is
  // then true. The list is checked as the stream checks it, so damage
  // fails the same call. (A folder's index is nearly always empty.)
  CF_OLEInStream* OpenStreamAtUnlessEmpty(void* place, std::string_view name, std::uint32_t elementNumber,
                                          bool& empty);
  bool EnumerateStreams(IdentifierReceiver& receiver) override;

  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  std::uint32_t ReadAt(void* buffer, std::uint32_t count, std::uint32_t offset) override;
  std::uint32_t Size() const { return m_Pager->Size(); }

  // Applies to streams opened afterwards.
  void SetInflateLimit(std::uint64_t maxBytes) { m_InflateLimit = maxBytes; }
  std::uint64_t GetInflateLimit() const { return m_InflateLimit; }

  // The bytes its streams handed out to their callers (after inflating),
  // and the same summed over every storage of this copy of the reader that
  // is gone: what a walk read, for the bench to compare with its floor.
  void CountStreamBytes(std::uint32_t n) { m_StreamBytes += n; }
  std::uint64_t StreamBytes() const { return m_StreamBytes; }
  static std::uint64_t StreamBytesOfClosed();

  // An unkeyed fingerprint of a full name and an element number, for the
  // records beside the last one found and the filter of absent streams:
  // what it matches is compared with the record, and a stream it rules out
  // is not there, so a file made to share fingerprints costs at most the
  // window's records a look-up (the keyed table answers the rest).
  static std::uint32_t ShapeOf(std::string_view name, std::uint32_t elementNumber);

  struct Entry {
    std::uint32_t nameId;
    std::uint32_t elementNumber;
    std::uint32_t compressed;
    std::uint32_t chunkListOffset;
  };

 private:
  // The stream of `entry` made at `place`; null when memory runs out.
  CF_OLEInStream* MakeStreamAt(void* place, const Entry& entry);
  struct NameRecord {
    std::uint32_t offset;  // in m_NameBytes
    std::uint32_t length;
    std::uint32_t id;
    std::uint64_t hash;  // FlatHash of the name
  };
  // A stream's record in m_Streams, its name after it.
  struct StreamRecord {
    Entry entry;
    std::uint32_t nameLength;
  };

  CF_OLEInStorage(std::unique_ptr<InFile> codeFile, const PropertySet* properties, const OLEStorage* storage);
  void Open();
  std::uint32_t InlineNameId(std::string_view name);
  void ReadNameTable(std::uint64_t offset);
  std::string_view NameOf(const NameRecord& r) const { return {m_NameBytes.data() + r.offset, r.length}; }
  // The record of `name`; null when the file names no such stream.
  const NameRecord* FindName(std::string_view name) const;
  // A new name, or (`replace`) the id of one already there.
  void SetName(std::string_view name, std::uint32_t id, bool replace);
  const Entry* FindEntry(std::uint32_t elementNumber, std::uint32_t nameId) const;
  void BuildEntryLookup();
  // False (nothing built) for ids too sparse or shared too widely.
  bool BuildStreamLookup();
  StreamRecord RecordAt(std::uint32_t k) const {
    StreamRecord r;
    std::memcpy(&r, m_Streams.data() + std::size_t{m_StreamAt[k]} * 4, sizeof r);
    return r;
  }
  std::string_view StreamName(std::uint32_t k, const StreamRecord& r) const {
    return {reinterpret_cast<const char*>(m_Streams.data() + std::size_t{m_StreamAt[k]} * 4 + sizeof r),
            r.nameLength};
  }
  // The table's answer; `counted`: an absent stream counts towards the
  // filter.
  bool FindIn(std::uint64_t hash, std::string_view name, std::uint32_t elementNumber, Entry& out,
              bool counted) const;
  // The records beside the last found, by their shapes, without a hash.
  bool FindNear(std::uint32_t shape, std::string_view name, std::uint32_t elementNumber, Entry& out) const;
  // A filter of the records' shapes for streams asked for and absent (see
  // the .cpp); MayHold is false only for a shape no record has.
  void BuildAbsentFilter() const;
  bool MayHold(std::uint32_t shape) const;
  // Asks for the records a little beyond the one found last (see the .cpp).
  void PrefetchAhead() const;
  // The entry of stream `name`, `elementNumber`; false when none.
  bool FindStream(std::string_view name, std::uint32_t elementNumber, Entry& out) const;

  PropertySet m_Properties;
  std::unique_ptr<InPager> m_Pager;
  // The directory as read (of two entries for one (element number, name id)
  // the first counts), and the names, each once (the last id counts).
  // Streams are found through m_StreamLookup, by full name and element
  // number in one look-up, each record beside its name; a file whose ids
  // that table cannot take is read through the two look-ups of a name's id
  // and an entry.
  std::vector<Entry> m_Entries;
  FlatLookup m_EntryLookup;
  std::string m_NameBytes;
  std::vector<NameRecord> m_Names;
  FlatLookup m_NameLookup;
  std::vector<unsigned char> m_Streams;
  std::vector<std::uint32_t> m_StreamAt;    // by record: its place in m_Streams, in 4-byte units
  // By record: an unkeyed fingerprint of its name and element number (the
  // .cpp's ShapeOf), for the records beside the last found and the filter.
  std::vector<std::uint32_t> m_StreamShapes;
  FlatLookup m_StreamLookup;                // the records by hash
  // The record found last; the records around it are tried first. (Look-ups
  // change it: one storage is read by one thread at a time.)
  static constexpr std::uint32_t kNear = 48;
  static constexpr std::size_t kScanBlock = 16;  // shapes compared at once
  mutable std::uint32_t m_Cursor = 0;
  static constexpr std::size_t kRecordsAhead = 2048;  // bytes: a paragraph or two on
  static constexpr std::size_t kPlacesAhead = 64;     // records
  // Absent streams asked for before the filter is made, and the records a
  // block of it takes (at least 16 bits a record).
  static constexpr std::uint32_t kAbsentBeforeFilter = 256;
  static constexpr std::size_t kFilterKeysPerBlock = 32;
  mutable std::uint32_t m_Absent = 0;
  mutable std::vector<std::uint64_t> m_AbsentFilter;
  mutable std::size_t m_FilterMask = 0;
  bool m_HasStreamLookup = false;
  std::uint64_t m_InflateLimit = kDefaultInflateLimit;
  std::uint64_t m_StreamBytes = 0;
};
