/*
 * Computes the keyed hashes by which the look-up table finds its entries. One random key is drawn
 * at first use and serves the whole process, so hashes must not be kept or compared beyond it.
 * Input goes in eight bytes at a time, then a last word with the leftover bytes and the length.
 */
#include "import/reader/flat_lookup.h"

#include <bit>
#include <cstring>
#include <random>

namespace {

struct Key {
  std::uint64_t k0;
  std::uint64_t k1;
};

const Key& ProcessKey() {
  // A function-local static is set up once, even when threads race to the first call.
  static const Key key = [] {
    std::random_device device;
    auto word = [&] { return (static_cast<std::uint64_t>(device()) << 32) ^ device(); };
    return Key{word(), word()};
  }();
  return key;
}

inline std::uint64_t Word(const unsigned char* p) {
  std::uint64_t m;
  std::memcpy(&m, p, 8);
  if constexpr (std::endian::native == std::endian::big) m = __builtin_bswap64(m);
  return m;
}

inline std::uint64_t Rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void Round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = Rotl(v1, 13);
  v1 ^= v0;
  v0 = Rotl(v0, 32);
  v2 += v3;
  v3 = Rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = Rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = Rotl(v1, 17);
  v1 ^= v2;
  v2 = Rotl(v2, 32);
}

}  // namespace

// SipHash-1-3: one round a block, three to finish. The words are read as
// little-endian, whatever the machine.
std::uint64_t FlatHash(const void* data, std::size_t size) {
  const Key& key = ProcessKey();
  std::uint64_t v0 = 0x736f6d6570736575ull ^ key.k0;
  std::uint64_t v1 = 0x646f72616e646f6dull ^ key.k1;
  std::uint64_t v2 = 0x6c7967656e657261ull ^ key.k0;
  std::uint64_t v3 = 0x7465646279746573ull ^ key.k1;
  const auto* p = static_cast<const unsigned char*>(data);
  const std::size_t whole = size / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    const std::uint64_t m = Word(p + i);
    v3 ^= m;
    Round(v0, v1, v2, v3);
    v0 ^= m;
  }
  // The top byte holds the size modulo 256, the low ones the 0 to 7 bytes left over: of 11 bytes,
  // the last three go to bits 0 to 23.
  std::uint64_t last = static_cast<std::uint64_t>(size) << 56;
  for (std::size_t j = 0; j < size - whole; ++j) last |= static_cast<std::uint64_t>(p[whole + j]) << (8 * j);
  v3 ^= last;
  Round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) Round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

// Shifts lay the bytes out low first, so the machine's byte order does not affect the result.
std::uint64_t FlatHash64(std::uint64_t v) {
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
  return FlatHash(b, 8);
}
