/*
 * Serves small reads of a source file from a bounded set of cached pages and sends large gaps
 * straight to the source. Each page sits in two closed rings, one by recency and one by file
 * offset, and in a map keyed by its start; the three must change together. While it pages, the
 * pager keeps its own position and seeks the source before reading it. Once an exception breaks
 * paging, or the source proves shorter than its size, requests go straight to the source.
 */
#include "import/reader/in_pager.h"

#include <algorithm>
#include <cstring>
#include <memory>

InPager::InPager(InFile* source, bool ownsSource) : m_Source(source), m_OwnsSource(ownsSource) {
  m_Position = m_Source->Seek(0, kSeekCurrent);
  m_PassThrough = false;
  m_Size = m_Source->Seek(0, kSeekEnd);
}

InPager::~InPager() {
  if (m_Mru) {
    Page* p = m_Mru->rNext;
    while (p != m_Mru) {
      Page* next = p->rNext;
      delete p;
      p = next;
    }
    delete m_Mru;
  }
  if (m_OwnsSource) delete m_Source;
}

std::vector<InPager::PageRange> InPager::Pages() const {
  std::vector<PageRange> out;
  for (const auto& [start, page] : m_Pages) out.push_back({page->start, page->end});
  return out;
}

std::uint32_t InPager::Read(void* buffer, std::uint32_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  if (m_PassThrough) return m_Source->Read(out, count);
  if (count == 0 || m_Position == m_Size) return 0;
  if (m_Position > m_Size) return DirectRead(out, count);
  const std::uint32_t entry = m_Position;
  try {
    if (!m_Mru) {
      auto page = std::make_unique<Page>();
      Page* first = page.get();
      first->rPrev = first->rNext = first->oPrev = first->oNext = first;
      if (!Fill(first, WindowFor(m_Position, nullptr, nullptr))) return DirectRead(out, count);
      m_Mru = page.release();
      m_Pages[first->start] = first;
      m_PageCount = 1;
    }
    return CachedRead(out, count);
  } catch (...) {
    // Paging failed: read this and every later request from the source.
    m_Position = entry;
    m_Source->Seek(static_cast<std::int32_t>(entry), kSeekBegin);
    m_PassThrough = true;
    return m_Source->Read(out, count);
  }
}

std::uint32_t InPager::CachedRead(unsigned char* buffer, std::uint32_t count) {
  count = std::min(count, m_Size - m_Position);
  const std::uint32_t end = m_Position + count;
  std::uint32_t done = 0;

  Page* successor = m_Mru->oNext->start > m_Mru->start ? m_Mru->oNext : nullptr;
  for (Page* candidate : {m_Mru, m_Mru->rPrev, successor}) {
    if (Holds(candidate, m_Position)) {
      done += Copy(candidate, buffer, end);
      break;
    }
  }
  while (m_Position < end) {
    // Only the page before the first one that starts after the position can hold it. The offset
    // ring closes on itself: the lowest page's oPrev is the highest page, which the start
    // comparison rules out.
    const auto it = m_Pages.upper_bound(m_Position);
    Page* next = it == m_Pages.end() ? nullptr : it->second;
    Page* before = nullptr;
    if (next) {
      if (next->oPrev->start < next->start) before = next->oPrev;
    } else {
      before = m_Pages.rbegin()->second;
    }
    if (Holds(before, m_Position)) {
      done += Copy(before, buffer + done, end);
      continue;
    }
    std::uint32_t piece = end - m_Position;
    // A gap ends where the next page starts: for a request of 100 to 900 with a page at 500 to
    // 700, the first piece is 400 bytes and the last 200.
    if (next && next->start < end) piece = next->start - m_Position;
    if (piece < kBypass) {
      if (Page* p = GetPage(next, before)) {
        done += Copy(p, buffer + done, end);
        continue;
      }
    }
    const std::uint32_t got = DirectRead(buffer + done, piece);
    done += got;
    if (got < piece) {
      // The source is shorter than it said: from now on read it directly.
      m_PassThrough = true;
      m_Source->Seek(static_cast<std::int32_t>(m_Position), kSeekBegin);
      return done + m_Source->Read(buffer + done, end - m_Position);
    }
  }
  return done;
}

// Copies from p and on through pages that follow without a gap: a request for 80 to 150 takes 20
// bytes from a page 0 to 100 and 50 from a page 100 to 200. Only the page where the request ends
// is promoted.
std::uint32_t InPager::Copy(Page* p, unsigned char* out, std::uint32_t end) {
  std::uint32_t copied = 0;
  for (;;) {
    const std::uint32_t k = std::min(p->end - m_Position, end - m_Position);
    std::memcpy(out + copied, p->data + (m_Position - p->start), k);
    copied += k;
    m_Position += k;
    if (m_Position >= end) break;
    Page* q = p->oNext;
    if (!(q->start > p->start && m_Position >= q->start && m_Position < q->end)) break;
    p = q;
  }
  if (m_Position >= end) Promote(p);
  return copied;
}

// From m_Mru, rPrev leads to older pages and rNext straight to the oldest. The two most recent
// stay where they are, so reads alternating between them relink nothing.
void InPager::Promote(Page* p) {
  if (p == m_Mru || p == m_Mru->rPrev) return;
  p->rPrev->rNext = p->rNext;
  p->rNext->rPrev = p->rPrev;
  p->rPrev = m_Mru;
  p->rNext = m_Mru->rNext;
  m_Mru->rNext->rPrev = p;
  m_Mru->rNext = p;
  m_Mru = p;
}

InPager::Window InPager::WindowFor(std::uint32_t position, const Page* before, const Page* next) const {
  const std::uint64_t p = position;
  std::uint64_t b = p / kBlock * kBlock;
  std::uint64_t e = b + kBlock;
  const std::uint64_t l = next ? next->start / kBlock * kBlock : b + 1801;
  // When the next page starts in this block or the one after, the window ends at that page's start
  // instead, so the two do not overlap.
  if (e < l) {
    e = std::max<std::uint64_t>(e, p + kLead);
  } else {
    b = l >= kBlock ? l - kBlock : 0;
    e = next->start;
  }
  e = std::min<std::uint64_t>(e, m_Size);
  std::uint64_t s = b;
  if (before && before->end / kBlock * kBlock == b) {
    s = before->end;
  } else if (p - std::min(p, b) > kLead && b != 0 && e != m_Size) {
    s = b + kLead;
  }
  return {s, e};
}

bool InPager::Fill(Page* p, const Window& w) {
  // A window that would not hold the position or not fit a page is refused.
  if (w.start > m_Position || w.end <= m_Position || w.end - w.start > kPageSize) return false;
  const auto start = static_cast<std::uint32_t>(w.start);
  const auto want = static_cast<std::uint32_t>(w.end - w.start);
  if (m_Source->Seek(static_cast<std::int32_t>(start), kSeekBegin) != start) return false;
  std::uint32_t got = 0;
  while (got < want) {
    const std::uint32_t n = m_Source->Read(p->data + got, want - got);
    if (n == 0) break;
    got += std::min(n, want - got);
  }
  // A short fill records what did arrive but still fails, so the callers drop the page.
  p->start = start;
  p->end = start + got;
  return got == want;
}

InPager::Page* InPager::GetPage(Page* next, Page* before) {
  Page* link = next ? next : before->oNext;
  Page* p = nullptr;
  const Window w = WindowFor(m_Position, before, next);
  if (m_PageCount < kMaxPages) {
    p = new Page;
    // A new page enters at the old end of the recency ring and moves up only when a request ends
    // in it. It is linked before it is filled, so if Fill throws the destructor still frees it.
    p->rPrev = m_Mru;
    p->rNext = m_Mru->rNext;
    m_Mru->rNext->rPrev = p;
    m_Mru->rNext = p;
    p->oNext = link;
    p->oPrev = link->oPrev;
    link->oPrev->oNext = p;
    link->oPrev = p;
    if (!Fill(p, w)) {
      DropPage(p);
      return nullptr;
    }
    ++m_PageCount;
    m_Pages[p->start] = p;
    return p;
  }
  p = m_Mru->rNext;
  // The oldest page is reused unless it is link, the neighbour the page must stand in front of.
  if (p == link) p = p->rNext;
  if (p->oNext != link) {
    p->oPrev->oNext = p->oNext;
    p->oNext->oPrev = p->oPrev;
    p->oNext = link;
    p->oPrev = link->oPrev;
    link->oPrev->oNext = p;
    link->oPrev = p;
  }
  const std::uint32_t old = p->start;
  if (!Fill(p, w)) {
    DropPage(p);
    return nullptr;
  }
  m_Pages[p->start] = p;
  if (old != p->start) {
    const auto it = m_Pages.find(old);
    if (it != m_Pages.end() && it->second == p) m_Pages.erase(it);
  }
  return p;
}

void InPager::DropPage(Page* p) {
  p->oPrev->oNext = p->oNext;
  p->oNext->oPrev = p->oPrev;
  p->rPrev->rNext = p->rNext;
  p->rNext->rPrev = p->rPrev;
  if (p == m_Mru) m_Mru = p->rPrev == p ? nullptr : p->rPrev;
  delete p;
  // The failed fill may have changed the page's start, so its old key is no longer known here; the
  // map and the count are rebuilt from the recency ring.
  m_Pages.clear();
  if (m_Mru) {
    Page* q = m_Mru;
    do {
      m_Pages.emplace(q->start, q);
      q = q->rPrev;
    } while (q != m_Mru);
  }
  m_PageCount = m_Pages.size();
}

std::uint32_t InPager::DirectRead(unsigned char* buffer, std::uint32_t count) {
  const bool here = !m_PassThrough;
  if (here) {
    m_PassThrough = true;
    m_Source->Seek(static_cast<std::int32_t>(m_Position), kSeekBegin);
  }
  std::uint32_t got = 0;
  try {
    got = std::min(m_Source->Read(buffer, count), count);
  } catch (...) {
    if (here) m_PassThrough = false;
    throw;
  }
  if (here) {
    m_Position = m_Source->Seek(0, kSeekCurrent);
    m_PassThrough = false;
  }
  return got;
}

std::uint32_t InPager::Seek(std::int32_t offset, std::uint32_t origin) {
  if (m_PassThrough) return m_Source->Seek(offset, origin);
  std::int64_t target = 0;
  switch (origin) {
    case kSeekBegin:
      // The offset's bits are read as unsigned, so -2147483648 means 2147483648 and positions
      // above 2 GiB can be reached.
      target = static_cast<std::uint32_t>(offset);
      break;
    case kSeekCurrent:
      target = static_cast<std::int64_t>(m_Position) + offset;
      break;
    case kSeekEnd:
      target = static_cast<std::int64_t>(m_Size) + offset;
      break;
    default:
      return m_Position;
  }
  if (target < 0 || target > static_cast<std::int64_t>(m_Size)) {
    // The source does not follow m_Position, so it is first brought there for a relative offset to
    // count from the right place; it then decides the outcome. With size 100 and position 90, +20
    // comes here and +10 does not.
    m_Source->Seek(static_cast<std::int32_t>(m_Position), kSeekBegin);
    m_Source->Seek(offset, origin);
    m_Position = m_Source->Seek(0, kSeekCurrent);
    return m_Position;
  }
  m_Position = static_cast<std::uint32_t>(target);
  return m_Position;
}
