#pragma once
// The font catalog file a command-line session starts with: JSON whose first
// member is "format": "qdxhost-fonts", then "version" (1) and "fonts", a list
// of {"family", "default_metric", "metrics" ({"font key": metric}),
// "char_set" (descriptor byte 23; 2 a symbol font), "descriptor" (all 32
// bytes, instead of char_set)}. A family the file does not list is missing,
// as on the host.
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/session/font_catalog.h"

namespace host {

// A catalog file that cannot be used; the message names the file.
class FontCatalogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::size_t kMaxFontCatalogBytes = std::size_t{4} << 20;

// Adds every family of the text to catalog; throws FontCatalogError (naming
// source) for damage, and then adds nothing.
void ReadFontCatalog(std::string_view bytes, const std::string& source, FontCatalog& catalog);
void ReadFontCatalogFile(const std::string& path, FontCatalog& catalog);

}  // namespace host
