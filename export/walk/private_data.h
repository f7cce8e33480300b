#pragma once
// The private data stream "InDesignPrivate": what the walk learned for the
// import but did not put into the node tree, written once after the walk.
// Eleven sections back to back, every number a little-endian u32:
//   1 private attribute records  count; key, string of index 0, of index 1,
//                                41 strings of the private slots
//   2 placeholder kinds, 3 index "see" UIDs, 4 index-mark UIDs: vectors
//   5 tables                     count; index, character count, table UID
//   6 RGB colours                count; name string, r, g, b
//   7 CMYK colours               count; name string, c, m, y, k
//   8 item number
//   9 footnote UIDs: vector
//  10 bookmarks                  count; key, UID
//  11 endnote UIDs: vector
// A vector is a count and the values in insertion order; maps go in
// ascending key order. A string is its UTF-16 length and units; no value
// (0xFFFFFFFF, or a reference the strings map does not hold) is the single
// u32 0xFFFFFFFF.
#include <cstdint>

#include "container/byte_streams.h"
#include "export/walk/private_attr_record.h"

class QDX_DocumentInfo;

// The key of an equal record already registered, else a new key (from 1).
// Equal: the same character style and private slots, slots 20-23 aside.
std::uint32_t RegisterPrivateAttrs(QDX_DocumentInfo& context, const PrivateAttrRecord& record);
void WritePrivateData(QDX_DocumentInfo& context, OutStream& stream);
void WritePrivateString(QDX_DocumentInfo& context, std::uint32_t reference, OutStream& stream);
