/*
 * Parses a JSON font catalog strictly and adds its families to a FontCatalog. ReadFontCatalogFile
 * loads the bytes and passes them to ReadFontCatalog, which checks the top level and has ReadFont
 * build each family. The fonts gather in a local map and reach the catalog only after the last one
 * has passed. Each refusal goes through Fail, whose message starts with the source and mostly
 * names the place, such as fonts[2].metrics.17.
 */
#include "host/session/font_catalog_file.h"

#include <charconv>
#include <map>

#include <nlohmann/json.hpp>

#include "host/values/file_bytes.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Fail(const std::string& source, const std::string& what) {
  throw FontCatalogError(source + ": " + what);
}

// The range test is written negated so that a NaN, for which both comparisons are false, is
// refused too.
double Number(const Json& j, const std::string& source, const std::string& where) {
  if (!j.is_number()) Fail(source, where + ": expected a number");
  const double value = j.get<double>();
  if (!(value >= -1e9 && value <= 1e9)) Fail(source, where + ": number out of range");
  return value;
}

// Members may come in any order and absent ones keep FontData's defaults; only the family is
// required. The name goes out through family, as FontData has no field for it.
FontData ReadFont(const Json& j, const std::string& source, const std::string& where, std::u16string* family) {
  if (!j.is_object()) Fail(source, where + ": expected an object");
  FontData font;
  bool haveFamily = false, haveCharSet = false, haveDescriptor = false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    const std::string at = where + "." + key;
    if (key == "family") {
      if (!v.is_string() || v.get_ref<const std::string&>().empty()) Fail(source, at + ": expected a name");
      *family = win::Utf8ToUtf16(v.get_ref<const std::string&>());
      haveFamily = true;
    } else if (key == "default_metric") {
      font.default_metric = Number(v, source, at);
    } else if (key == "metrics") {
      if (!v.is_object()) Fail(source, at + ": expected an object of font keys");
      for (auto m = v.begin(); m != v.end(); ++m) {
        const std::string& text = m.key();
        std::uint64_t fontKey = 0;
        // The whole text must be a decimal number of 64 bits: "12x" stops before the x, "-1" and
        // "" give no digits, and a larger number reports an error. "7" and "007" are the same key,
        // and the later one wins.
        const auto r = std::from_chars(text.data(), text.data() + text.size(), fontKey);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size()) Fail(source, at + ": \"" + text + "\" is no font key");
        font.metrics[fontKey] = Number(m.value(), source, at + "." + text);
      }
    } else if (key == "char_set") {
      // A negative number or a fraction is not stored as unsigned by the parser, so this refuses
      // it before the cast to a byte.
      if (!v.is_number_unsigned() || v.get<std::uint64_t>() > 255) Fail(source, at + ": expected a byte");
      font.descriptor[kFontDescriptorCharSetByte] = static_cast<std::uint8_t>(v.get<std::uint64_t>());
      haveCharSet = true;
    } else if (key == "available" || key == "has_glyphs") {
      if (!v.is_boolean()) Fail(source, at + ": expected true or false");
      (key == "available" ? font.available : font.has_glyphs) = v.get<bool>();
    } else if (key == "descriptor") {
      if (!v.is_array() || v.size() != kFontDescriptorSize) Fail(source, at + ": expected 32 bytes");
      for (std::size_t i = 0; i < kFontDescriptorSize; ++i) {
        if (!v[i].is_number_unsigned() || v[i].get<std::uint64_t>() > 255) Fail(source, at + ": expected 32 bytes");
        font.descriptor[i] = static_cast<std::uint8_t>(v[i].get<std::uint64_t>());
      }
      haveDescriptor = true;
    } else {
      Fail(source, at + ": unknown member");
    }
  }
  if (!haveFamily) Fail(source, where + ": a font without \"family\"");
  // Both write descriptor byte 23, so with both present the result would depend on their order in
  // the file.
  if (haveCharSet && haveDescriptor) Fail(source, where + ": \"char_set\" and \"descriptor\" together");
  return font;
}

}  // namespace

void ReadFontCatalog(std::string_view bytes, const std::string& source, FontCatalog& catalog) {
  // Tested here as well as in the file read, for callers that pass bytes directly.
  if (bytes.size() > kMaxFontCatalogBytes) Fail(source, "larger than the host reads");
  Json root;
  try {
    root = Json::parse(bytes.begin(), bytes.end());
  } catch (const nlohmann::json::exception& e) {
    // The parser's own exception becomes a FontCatalogError that names the source.
    Fail(source, std::string("damaged font catalog: ") + e.what());
  }
  // This relies on ordered_json keeping the file's order; a sorted object would put "fonts" before
  // "format" and fail here.
  if (!root.is_object() || root.empty() || root.begin().key() != "format" || root.begin().value() != "qdxhost-fonts")
    Fail(source, "not a font catalog (it does not begin with \"format\": \"qdxhost-fonts\")");
  if (!root.contains("version") || root["version"] != 1) Fail(source, "a font catalog of another version");
  for (auto it = root.begin(); it != root.end(); ++it)
    if (it.key() != "format" && it.key() != "version" && it.key() != "fonts") Fail(source, it.key() + ": unknown member");
  if (!root.contains("fonts") || !root["fonts"].is_array()) Fail(source, "\"fonts\" is not a list");
  // Read whole before anything is added, so a damaged file changes nothing.
  std::map<std::u16string, FontData> fonts;
  std::size_t i = 0;
  for (const Json& j : root["fonts"]) {
    std::u16string family;
    FontData font = ReadFont(j, source, "fonts[" + std::to_string(i++) + "]", &family);
    // Names are compared after conversion to UTF-16, in the form the catalog looks them up by.
    if (!fonts.emplace(family, std::move(font)).second) Fail(source, "a family listed twice");
  }
  // A family already in the catalog is replaced; others there stay.
  for (auto& [family, font] : fonts) catalog.Add(family, std::move(font));
}

void ReadFontCatalogFile(const std::string& path, FontCatalog& catalog) {
  std::string bytes, error;
  if (!ReadWholeFile(path, kMaxFontCatalogBytes, &bytes, &error)) Fail(path, "cannot be read (" + error + ")");
  ReadFontCatalog(bytes, path, catalog);
}

}  // namespace host
