#pragma once
// A document as a PDF, drawn with cairo: one page per document page (its
// size the page's), each frame's composed lines at their positions in a
// standard font, the document's name as the title. Layout fidelity beyond
// the composer's is not the aim; a file that opens, holds each page's text
// on its page and lands at the path is.
#include <string>

#include "host/document/document_data.h"

namespace host {

// Written beside path and renamed over it, so a failed write leaves an
// existing file as it was. False with the reason.
bool WritePdf(const DocumentData& data, const std::u16string& title, const std::string& path, std::string* error);

}  // namespace host
