#pragma once
// Internal: the writer's disk writes gathered. Sectors are handed out in
// order, so nearly every write appends; they are held in pieces of 1 MiB
// aligned to 1 MiB in the file (at most two at a time) and a piece goes to
// the file in one write once every sector of it is there, or when a third
// piece is needed, or on Flush. Only sectors that were written are written
// (a piece with holes goes out as its runs), so the file's bytes and the
// bytes written are those of one write per call.
//
// Each new piece first asks the file to promise its space (FileIo::Reserve);
// once a promise is refused every later write goes straight to the file, so
// a full disk is still reported by the write that meets it. A failed write
// of a held piece is returned by the call that caused it; the caller stops
// the whole file then.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/cfb/file_io.h"
#include "platform/win/hresult.h"

namespace cfb::detail {

class WriteBehind {
 public:
  static constexpr std::uint64_t kPiece = std::uint64_t{1} << 20;

  // `unit`: the sector size; writes of whole units at unit offsets are held.
  WriteBehind(FileIo& io, std::uint32_t unit) : io_(io), unit_(unit) {}

  HRESULT Write(std::uint64_t offset, const void* data, std::size_t count);
  // The bytes the file will hold: the file's own with the held ones laid
  // over, zeros past its end.
  HRESULT Read(std::uint64_t offset, void* out, std::size_t count);
  // Writes every held piece.
  HRESULT Flush();
  // Gives the held bytes up (a file that failed).
  void Drop();

 private:
  struct Piece {
    std::uint64_t base = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> valid;  // per unit
    std::size_t held = 0;             // valid units
  };

  Piece* Find(std::uint64_t base);
  HRESULT NewPiece(std::uint64_t base, Piece** out);
  // Writes the piece at `index` and lets it go.
  HRESULT Retire(std::size_t index);
  HRESULT Direct(std::uint64_t offset, const std::uint8_t* data, std::size_t count);

  FileIo& io_;
  const std::uint32_t unit_;
  std::vector<Piece> pieces_;  // by base, at most two
  std::vector<std::vector<std::uint8_t>> spare_;
  bool through_ = false;  // a promise was refused
};

}  // namespace cfb::detail
