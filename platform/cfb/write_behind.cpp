#include "platform/cfb/write_behind.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace cfb::detail {

namespace {
constexpr std::size_t kBufferBytes = 2 * WriteBehind::kPiece;  // kMaxPieces pieces
}  // namespace

void WriteBehind::FreeBuffer::operator()(std::uint8_t* p) const { std::free(p); }

WriteBehind::~WriteBehind() = default;

WriteBehind::Piece* WriteBehind::Find(std::uint64_t base) {
  for (std::size_t i = 0; i < count_; ++i) {
    if (pieces_[i].base == base) return &pieces_[i];
  }
  return nullptr;
}

void WriteBehind::Mark(Piece& p, std::size_t from, std::size_t to) {
  while (from < to) {
    const std::size_t word = from / 64;
    const std::size_t bit = from % 64;
    const std::size_t n = std::min<std::size_t>(64 - bit, to - from);
    const std::uint64_t mask = (n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1)) << bit;
    // Appends, the usual case, find their units not valid yet.
    p.held += (p.valid[word] & mask) == 0 ? n : static_cast<std::size_t>(std::popcount(mask & ~p.valid[word]));
    p.valid[word] |= mask;
    from += n;
  }
}

void WriteBehind::Populate(const std::uint8_t* at, std::size_t len) {
  const auto first = static_cast<std::size_t>(at - buffer_.get()) / kPopulate;
  const auto last = static_cast<std::size_t>(at + len - 1 - buffer_.get()) / kPopulate;
  for (std::size_t k = first; k <= last; ++k) {
    if (populated_ & (1u << k)) continue;
    populated_ |= 1u << k;
    // The pages of the part made at once, not a fault each; a kernel
    // without this leaves them to the faults.
    ::madvise(buffer_.get() + k * kPopulate, kPopulate, MADV_POPULATE_WRITE);
  }
}

HRESULT WriteBehind::Retire(std::size_t index) {
  Piece& p = pieces_[index];
  HRESULT hr = S_OK;
  if (p.held == units_) {
    hr = io_.WriteAt(p.base, p.bytes, static_cast<std::size_t>(kPiece));
  } else {
    for (std::size_t u = 0; u < units_ && Succeeded(hr);) {
      if (!p.Valid(u)) {
        ++u;
        continue;
      }
      std::size_t end = u + 1;
      while (end < units_ && p.Valid(end)) ++end;
      hr = io_.WriteAt(p.base + std::uint64_t{u} * unit_, p.bytes + u * unit_, (end - u) * unit_);
      u = end;
    }
  }
  // The later piece moves down; its bytes stay where they are.
  std::uint8_t* bytes = p.bytes;
  for (std::size_t i = index; i + 1 < count_; ++i) pieces_[i] = pieces_[i + 1];
  --count_;
  pieces_[count_] = Piece{};
  pieces_[count_].bytes = bytes;
  return hr;
}

bool WriteBehind::Promised(std::uint64_t offset, std::uint64_t end) {
  if (through_) return false;
  if (offset >= promised_from_ && end <= promised_to_) return true;
  // The granules the bytes fall in (up to the file's end, once that is
  // known): their other pieces need no promise of their own.
  const std::uint64_t base = offset & ~(kGranule - 1);
  const std::uint64_t granule_end = ((end - 1) | (kGranule - 1)) + 1;
  std::uint64_t need = final_ ? std::min(granule_end, least_end_) : granule_end;
  // The file may end in this granule: where the least end is well ahead,
  // the first promise in it stops there, so none is left past the end to
  // give back; a file that grows past that gets the rest of it whole.
  const bool first_in_granule = promised_to_ <= ((end - 1) & ~(kGranule - 1));
  if (!final_ && first_in_granule && least_end_ < granule_end && least_end_ >= end + kShortPromise) {
    need = least_end_;
  }
  need = std::max(need, end);
  // Several granules ahead in one promise, up to the least end of the
  // file; where the disk cannot promise that much, what is needed alone. A
  // promise that goes on from the last one asks only for what is new.
  const bool goes_on = offset >= promised_from_ && offset <= promised_to_;
  const std::uint64_t from = goes_on ? promised_to_ : base;
  const std::uint64_t far = std::max(need, std::min(base + kReserveAhead, least_end_));
  for (const std::uint64_t to : {far, need}) {
    if (Succeeded(io_.Reserve(from, to - from))) {
      if (!goes_on) promised_from_ = base;
      promised_to_ = to;
      return true;
    }
  }
  // No promise of the space: from here on every write meets the disk itself.
  through_ = true;
  return false;
}

HRESULT WriteBehind::NewPiece(std::uint64_t offset, std::uint64_t end, Piece** out) {
  *out = nullptr;
  if (!Promised(offset, end)) return Flush();
  const std::uint64_t base = offset & ~(kPiece - 1);
  if (count_ == kMaxPieces) {
    if (HRESULT hr = Retire(0); Failed(hr)) return hr;
  }
  if (!buffer_) {
    // Page-aligned pieces. (Advising a large page here measured no
    // faster on a loaded machine: the kernel may compact memory for it.)
    void* mem = std::aligned_alloc(4096, kBufferBytes);
    if (!mem) throw std::bad_alloc();
    buffer_.reset(static_cast<std::uint8_t*>(mem));
    for (std::size_t i = 0; i < kMaxPieces; ++i) pieces_[i].bytes = buffer_.get() + i * kPiece;
  }
  // The unused slot keeps the unused half of the buffer.
  std::uint8_t* bytes = pieces_[count_].bytes;
  std::size_t at = 0;
  while (at < count_ && pieces_[at].base < base) ++at;
  for (std::size_t i = count_; i > at; --i) pieces_[i] = pieces_[i - 1];
  pieces_[at] = Piece{};
  pieces_[at].base = base;
  pieces_[at].bytes = bytes;
  ++count_;
  *out = &pieces_[at];
  return S_OK;
}

HRESULT WriteBehind::Write(std::uint64_t offset, const void* data, std::size_t count) {
  const auto* in = static_cast<const std::uint8_t*>(data);
  if (((offset | count) & (unit_ - 1)) != 0) {
    // Not whole sectors (the header): nothing held may cover what it writes.
    if (HRESULT hr = Flush(); Failed(hr)) return hr;
    return io_.WriteAt(offset, in, count);
  }
  while (count > 0) {
    const std::uint64_t base = offset & ~(kPiece - 1);
    const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(count, base + kPiece - offset));
    Piece* p = Find(base);
    const bool ahead = count_ == 0 || base > pieces_[0].base;
    if (!p && ahead && len == kPiece && !through_) {
      // A whole piece of the caller's: written as it stands (after what is
      // held, should the disk promise nothing more).
      if (!Promised(offset, offset + len)) {
        if (HRESULT hr = Flush(); Failed(hr)) return hr;
      }
      if (HRESULT hr = io_.WriteAt(offset, in, len); Failed(hr)) return hr;
    } else {
      if (!p && ahead && !through_) {
        if (HRESULT hr = NewPiece(offset, offset + len, &p); Failed(hr)) return hr;
      } else if (p && (offset < promised_from_ || offset + len > promised_to_) && !Promised(offset, offset + len)) {
        // A promise that stopped short of the piece's end, and no more.
        if (HRESULT hr = Flush(); Failed(hr)) return hr;
        p = nullptr;
      }
      if (!p) {
        // Behind what is held (a sector finished late), or no promise of space.
        if (HRESULT hr = io_.WriteAt(offset, in, len); Failed(hr)) return hr;
      } else {
        const std::size_t within = static_cast<std::size_t>(offset - base);
        Populate(p->bytes + within, len);
        std::memcpy(p->bytes + within, in, len);
        Mark(*p, within >> shift_, (within + len) >> shift_);
        if (p->held == units_) {
          if (HRESULT hr = Retire(static_cast<std::size_t>(p - pieces_.data())); Failed(hr)) return hr;
        }
      }
    }
    offset += len;
    in += len;
    count -= len;
  }
  return S_OK;
}

HRESULT WriteBehind::Read(std::uint64_t offset, void* out, std::size_t count) {
  auto* bytes = static_cast<std::uint8_t*>(out);
  std::size_t done = 0;
  if (HRESULT hr = io_.ReadAt(offset, bytes, count, &done); Failed(hr)) return hr;
  std::memset(bytes + done, 0, count - done);
  const std::uint64_t end = offset + count;
  for (std::size_t i = 0; i < count_; ++i) {
    const Piece& p = pieces_[i];
    if (p.base >= end || p.base + kPiece <= offset) continue;
    const std::uint64_t from = std::max(offset, p.base);
    const std::uint64_t to = std::min(end, p.base + kPiece);
    for (std::uint64_t u = (from - p.base) / unit_; p.base + u * unit_ < to; ++u) {
      if (!p.Valid(static_cast<std::size_t>(u))) continue;
      const std::uint64_t a = std::max(from, p.base + u * unit_);
      const std::uint64_t b = std::min(to, p.base + (u + 1) * unit_);
      std::memcpy(bytes + (a - offset), p.bytes + (a - p.base), static_cast<std::size_t>(b - a));
    }
  }
  return S_OK;
}

HRESULT WriteBehind::Flush() {
  while (count_ > 0) {
    if (HRESULT hr = Retire(0); Failed(hr)) return hr;
  }
  return S_OK;
}

void WriteBehind::Drop() {
  count_ = 0;
  populated_ = 0;
  pieces_ = {};
  buffer_.reset();
}

}  // namespace cfb::detail
