#include "platform/cfb/write_behind.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace cfb::detail {

namespace {
constexpr std::size_t kMaxPieces = 2;
}  // namespace

WriteBehind::Piece* WriteBehind::Find(std::uint64_t base) {
  for (Piece& p : pieces_) {
    if (p.base == base) return &p;
  }
  return nullptr;
}

HRESULT WriteBehind::Direct(std::uint64_t offset, const std::uint8_t* data, std::size_t count) {
  return io_.WriteAt(offset, data, count);
}

HRESULT WriteBehind::Retire(std::size_t index) {
  Piece p = std::move(pieces_[index]);
  pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(index));
  const std::size_t units = p.valid.size();
  HRESULT hr = S_OK;
  for (std::size_t u = 0; u < units && Succeeded(hr);) {
    if (!p.valid[u]) {
      ++u;
      continue;
    }
    std::size_t end = u + 1;
    while (end < units && p.valid[end]) ++end;
    hr = io_.WriteAt(p.base + std::uint64_t{u} * unit_, p.bytes.data() + u * unit_, (end - u) * unit_);
    u = end;
  }
  spare_.push_back(std::move(p.bytes));
  return hr;
}

HRESULT WriteBehind::NewPiece(std::uint64_t base, Piece** out) {
  *out = nullptr;
  if (Failed(io_.Reserve(base, kPiece))) {
    // No promise of the space: from here on every write meets the disk itself.
    through_ = true;
    return Flush();
  }
  if (pieces_.size() == kMaxPieces) {
    if (HRESULT hr = Retire(0); Failed(hr)) return hr;
  }
  Piece p;
  p.base = base;
  if (!spare_.empty()) {
    p.bytes = std::move(spare_.back());
    spare_.pop_back();
  } else {
    p.bytes.resize(static_cast<std::size_t>(kPiece));
  }
  p.valid.assign(static_cast<std::size_t>(kPiece / unit_), 0);
  const auto at = std::lower_bound(pieces_.begin(), pieces_.end(), base,
                                   [](const Piece& q, std::uint64_t b) { return q.base < b; });
  *out = &*pieces_.insert(at, std::move(p));
  return S_OK;
}

HRESULT WriteBehind::Write(std::uint64_t offset, const void* data, std::size_t count) {
  const auto* in = static_cast<const std::uint8_t*>(data);
  if (offset % unit_ != 0 || count % unit_ != 0) {
    // Not whole sectors (the header): nothing held may cover what it writes.
    if (HRESULT hr = Flush(); Failed(hr)) return hr;
    return Direct(offset, in, count);
  }
  while (count > 0) {
    const std::uint64_t base = offset & ~(kPiece - 1);
    const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(count, base + kPiece - offset));
    Piece* p = Find(base);
    if (!p && !through_ && (pieces_.empty() || base > pieces_.front().base)) {
      if (HRESULT hr = NewPiece(base, &p); Failed(hr)) return hr;
    }
    if (!p) {
      // Behind what is held (a sector finished late), or no promise of space.
      if (HRESULT hr = Direct(offset, in, len); Failed(hr)) return hr;
    } else {
      const std::size_t within = static_cast<std::size_t>(offset - base);
      std::memcpy(p->bytes.data() + within, in, len);
      for (std::size_t u = within / unit_; u < (within + len) / unit_; ++u) {
        if (!p->valid[u]) {
          p->valid[u] = 1;
          ++p->held;
        }
      }
      if (p->held == p->valid.size()) {
        if (HRESULT hr = Retire(static_cast<std::size_t>(p - pieces_.data())); Failed(hr)) return hr;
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
  for (const Piece& p : pieces_) {
    if (p.base >= end || p.base + kPiece <= offset) continue;
    const std::uint64_t from = std::max(offset, p.base);
    const std::uint64_t to = std::min(end, p.base + kPiece);
    for (std::uint64_t u = (from - p.base) / unit_; p.base + u * unit_ < to; ++u) {
      if (!p.valid[static_cast<std::size_t>(u)]) continue;
      const std::uint64_t a = std::max(from, p.base + u * unit_);
      const std::uint64_t b = std::min(to, p.base + (u + 1) * unit_);
      std::memcpy(bytes + (a - offset), p.bytes.data() + (a - p.base), static_cast<std::size_t>(b - a));
    }
  }
  return S_OK;
}

HRESULT WriteBehind::Flush() {
  while (!pieces_.empty()) {
    if (HRESULT hr = Retire(0); Failed(hr)) return hr;
  }
  return S_OK;
}

void WriteBehind::Drop() {
  pieces_.clear();
  spare_.clear();
}

}  // namespace cfb::detail
