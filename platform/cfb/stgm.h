/*
 * Gives the constants for opening, stat and seek calls; a mode word combines one access value, one
 * share value and flag bits, each in its own bit range.
 */
#pragma once
// Mode words, element types and seek origins of the structured-storage
// operations, with the host platform's numeric values.
#include <cstdint>

namespace cfb {

constexpr std::uint32_t STGM_READ = 0x0;
constexpr std::uint32_t STGM_WRITE = 0x1;
constexpr std::uint32_t STGM_READWRITE = 0x2;
// Access is a two-bit number, and STGM_READ is 0, so no bit test can find it: mask first, then
// compare.
constexpr std::uint32_t STGM_ACCESS_MASK = 0x3;
constexpr std::uint32_t STGM_SHARE_EXCLUSIVE = 0x10;
constexpr std::uint32_t STGM_SHARE_DENY_WRITE = 0x20;
constexpr std::uint32_t STGM_SHARE_DENY_READ = 0x30;
constexpr std::uint32_t STGM_SHARE_DENY_NONE = 0x40;
// Sharing is a number too: STGM_SHARE_DENY_READ (0x30) contains the bits of both 0x10 and 0x20, so
// compare the whole masked field.
constexpr std::uint32_t STGM_SHARE_MASK = 0x70;
constexpr std::uint32_t STGM_CREATE = 0x1000;
constexpr std::uint32_t STGM_TRANSACTED = 0x10000;
constexpr std::uint32_t STGM_CONVERT = 0x20000;
constexpr std::uint32_t STGM_PRIORITY = 0x40000;
constexpr std::uint32_t STGM_NOSCRATCH = 0x100000;
constexpr std::uint32_t STGM_NOSNAPSHOT = 0x200000;
constexpr std::uint32_t STGM_DIRECT_SWMR = 0x400000;
constexpr std::uint32_t STGM_DELETEONRELEASE = 0x4000000;
constexpr std::uint32_t STGM_SIMPLE = 0x8000000;

constexpr std::uint32_t STGTY_STORAGE = 1;
constexpr std::uint32_t STGTY_STREAM = 2;

constexpr std::uint32_t STREAM_SEEK_SET = 0;
constexpr std::uint32_t STREAM_SEEK_CUR = 1;
constexpr std::uint32_t STREAM_SEEK_END = 2;

}  // namespace cfb
