#pragma once
// The document file: JSON whose first member is "format": "qdxhost-document",
// then "version", "root", "next_uid" and "objects" (host/README.md has the
// schema). Every file is hostile input: damage gives a DocumentError naming
// the file, never a crash.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/document/document_data.h"
#include "host/document/document_error.h"

namespace host {

constexpr std::int32_t kDocumentFormatVersion = 2;  // the version written; all up to it are read
constexpr std::size_t kMaxDocumentFileBytes = std::size_t{64} << 20;  // the open data takes a few times that
constexpr std::size_t kMaxDocumentJsonDepth = 32;

// Whether the bytes start like a document file (by content, not by name).
bool LooksLikeDocument(std::string_view bytes);

// `source` names the file in messages.
DocumentData ReadDocument(std::string_view bytes, const std::string& source);
// Checks the data first (ValidateDocument); the same data always gives the same bytes.
std::string WriteDocument(const DocumentData& data);
// The same bytes handed to `put` in pieces of about 64 KiB, so no whole
// copy is held; an exception from `put` stops the writing.
void WriteDocumentPieces(const DocumentData& data, const std::function<void(std::string_view)>& put);

DocumentData ReadDocumentFile(const std::string& path);
// Writes beside the target and renames over it: a failed write leaves an existing file as it was.
void WriteDocumentFile(const DocumentData& data, const std::string& path);

// Everything the views rely on: references name objects, runs cover the
// text, ranges lie inside it, trees have no cycles and bounded depth.
void ValidateDocument(const DocumentData& data, const std::string& source);

}  // namespace host
