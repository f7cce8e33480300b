#pragma once
// Internal: the writer's disk writes gathered. Sectors are handed out in
// order, so nearly every write appends; they are held in pieces of 256 KiB
// aligned to 256 KiB in the file (at most two at a time, in one buffer made
// once) and a piece goes to the file in one write once every sector of it
// is there, or when a third piece is needed, or on Flush. A caller's write
// that covers a whole piece nothing is held for goes straight to the file,
// uncopied. Only sectors that were written are written (a piece with holes
// goes out as its runs), so the file's bytes and the bytes written are
// those of one write per call.
//
// Held bytes first need the file's promise of their space
// (FileIo::Reserve), asked for a granule of 1 MiB or several ahead at a
// time but not past the least end of the file, nor past its end once that
// is known (what the bytes need alone where the larger promise is refused);
// once even that is refused every later write goes straight to the file,
// so a full disk is still reported by the write that meets it. A failed
// write of a held piece is returned by the call that caused it; the caller
// stops the whole file then.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/cfb/file_io.h"
#include "platform/win/hresult.h"

namespace cfb::detail {

class WriteBehind {
 public:
  // Small enough that the buffer's pages (new ones cost the kernel a few
  // microseconds each) stay few, large enough that a write's own cost is
  // nothing beside its bytes'.
  static constexpr std::uint64_t kPiece = std::uint64_t{256} << 10;
  // Space is promised a granule (or several) at a time, aligned to it.
  static constexpr std::uint64_t kGranule = std::uint64_t{1} << 20;
  static_assert(kGranule % kPiece == 0);

  // `unit`: the sector size (512 or 4096); writes of whole units at unit
  // offsets are held.
  WriteBehind(FileIo& io, std::uint32_t unit)
      : io_(io), unit_(unit), shift_(std::countr_zero(unit)), units_(kPiece / unit) {}
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // The file will be at least `end` bytes long: promises ahead go no
  // further (space promised past the end must be given back, which costs
  // the file system milliseconds), only a granule's own one may.
  void SetLeastEnd(std::uint64_t end) {
    if (!final_) least_end_ = end;
  }
  // The file will be exactly `end` bytes long (the close has laid it out):
  // no promise goes past it, so none is left to give back.
  void SetFinalEnd(std::uint64_t end) {
    least_end_ = end;
    final_ = true;
  }

  HRESULT Write(std::uint64_t offset, const void* data, std::size_t count);
  // The bytes the file will hold: the file's own with the held ones laid
  // over, zeros past its end.
  HRESULT Read(std::uint64_t offset, void* out, std::size_t count);
  // Writes every held piece.
  HRESULT Flush();
  // Gives the held bytes up (a file that failed).
  void Drop();

 private:
  static constexpr std::size_t kMaxPieces = 2;
  static constexpr std::size_t kWords = kPiece / 512 / 64;  // valid bits of the smallest unit
  // The promise asked for ahead of the pieces.
  static constexpr std::uint64_t kReserveAhead = 8 * kGranule;
  // A promise short of its granule's end must reach this far past the
  // bytes, or it would cost more calls than the giving back it saves.
  static constexpr std::uint64_t kShortPromise = 256 * 1024;
  // The buffer's memory is made a part at a time as it is first used.
  static constexpr std::size_t kPopulate = 64 * 1024;  // a small file makes few
  static_assert(kMaxPieces * kPiece / kPopulate <= 32);

  struct Piece {
    std::uint64_t base = 0;
    std::uint8_t* bytes = nullptr;  // kPiece bytes of the buffer
    std::array<std::uint64_t, kWords> valid{};  // a bit per unit
    std::size_t held = 0;                       // valid units
    bool Valid(std::size_t u) const { return (valid[u / 64] >> (u % 64)) & 1u; }
  };

  Piece* Find(std::uint64_t base);
  // The file's promise of [offset, end); false once there is none.
  bool Promised(std::uint64_t offset, std::uint64_t end);
  // A piece for the bytes [offset, end) (within one piece) once they are
  // promised; none (and everything held written) where they are not.
  HRESULT NewPiece(std::uint64_t offset, std::uint64_t end, Piece** out);
  // Makes the buffer's pages under [at, at + len) at once, where not yet made.
  void Populate(const std::uint8_t* at, std::size_t len);
  // Marks units [from, to) valid.
  static void Mark(Piece& p, std::size_t from, std::size_t to);
  // Writes the piece at `index` and lets it go.
  HRESULT Retire(std::size_t index);

  FileIo& io_;
  const std::uint32_t unit_;
  const int shift_;  // of the unit (a power of two)
  const std::size_t units_;
  struct FreeBuffer {
    void operator()(std::uint8_t* p) const;
  };
  std::unique_ptr<std::uint8_t, FreeBuffer> buffer_;  // kMaxPieces pieces
  std::array<Piece, kMaxPieces> pieces_;  // the first `count_` in use, by base
  std::size_t count_ = 0;
  std::uint32_t populated_ = 0;  // a bit for each kPopulate bytes of the buffer
  std::uint64_t promised_from_ = 0;  // the last promise: [from, to)
  std::uint64_t promised_to_ = 0;
  std::uint64_t least_end_ = 0;
  bool final_ = false;
  bool through_ = false;  // a promise was refused
};

}  // namespace cfb::detail
