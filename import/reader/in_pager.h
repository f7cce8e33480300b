#pragma once
// A page cache over a seekable input, for the code file's many small reads
// at scattered offsets. Up to 32 pages of 2048 bytes; a page is filled with
// a window aligned to 1 KB around the position (with a 256-byte lead into
// its block and at least 256 bytes beyond the position, never reaching into
// the next page), pieces of 768 bytes or more bypass the cache, and the
// least recently used page is reused first. Lookups try the two most
// recently used pages and the next page by offset before the map.
//
// When the source delivers less than its measured size, or anything in the
// paging throws, the pager falls back to reading the source directly
// ("pass-through") for the rest of its life. Positions and sizes are 32-bit;
// window bounds are computed in 64 bits.
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "container/byte_streams.h"

class InPager final : public InFile {
 public:
  static constexpr std::uint32_t kPageSize = 2048;
  static constexpr std::uint32_t kMaxPages = 32;
  static constexpr std::uint32_t kBlock = 1024;
  static constexpr std::uint32_t kLead = 256;
  static constexpr std::uint32_t kBypass = 768;

  // Takes the source's position and size; the source is left at its end.
  InPager(InFile* source, bool ownsSource);
  InPager(const InPager&) = delete;
  InPager& operator=(const InPager&) = delete;
  ~InPager() override;

  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  // Origin 0 takes the offset as unsigned. A target beyond the size goes to
  // the source, whose answer becomes the position.
  std::uint32_t Seek(std::int32_t offset, std::uint32_t origin) override;

  // Reads count bytes at offset straight from one of the two pages a read
  // tries first (the most recently used and the one before it in the order
  // of use) when it holds all of them, leaving the position after them:
  // what Seek and Read would do there (a read from either moves no page in
  // the order).
  // False, with nothing changed, otherwise (then Seek and Read).
  bool ReadRecent(void* buffer, std::uint32_t count, std::uint32_t offset) {
    if (m_PassThrough || !m_Mru || count == 0) return false;
    const Page* p = m_Mru;
    if (!Within(p, offset, count)) {
      p = m_Mru->rPrev;
      if (!Within(p, offset, count)) return false;
    }
    std::memcpy(buffer, p->data + (offset - p->start), count);
    m_Position = offset + count;
    return true;
  }

  // For tests: the pages as [start, end) by offset, and the mode.
  struct PageRange {
    std::uint32_t start;
    std::uint32_t end;
    bool operator==(const PageRange&) const = default;
  };
  std::vector<PageRange> Pages() const;
  bool InPassThrough() const { return m_PassThrough; }
  std::uint32_t Size() const { return m_Size; }

 private:
  struct Page {
    Page* rPrev = nullptr;  // used before this one
    Page* rNext = nullptr;  // used after (from the most recent: the least recent)
    Page* oPrev = nullptr;  // by start offset, a ring
    Page* oNext = nullptr;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    unsigned char data[kPageSize];
  };
  struct Window {
    std::uint64_t start;
    std::uint64_t end;
  };

  static bool Holds(const Page* p, std::uint32_t position) {
    return p && p->start <= position && position < p->end;
  }
  static bool Within(const Page* p, std::uint32_t offset, std::uint32_t count) {
    return Holds(p, offset) && count <= p->end - offset;
  }
  std::uint32_t CachedRead(unsigned char* buffer, std::uint32_t count);
  std::uint32_t Copy(Page* p, unsigned char* out, std::uint32_t end);
  void Promote(Page* p);
  Page* GetPage(Page* next, Page* before);
  Window WindowFor(std::uint32_t position, const Page* before, const Page* next) const;
  bool Fill(Page* p, const Window& w);
  void DropPage(Page* p);
  std::uint32_t DirectRead(unsigned char* buffer, std::uint32_t count);

  InFile* m_Source;
  std::uint32_t m_Size = 0;
  std::uint32_t m_Position = 0;
  std::uint64_t m_PageCount = 0;
  std::map<std::uint32_t, Page*> m_Pages;
  Page* m_Mru = nullptr;
  bool m_OwnsSource;
  bool m_PassThrough = true;
};
