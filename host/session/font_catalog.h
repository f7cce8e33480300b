#pragma once
// The fonts a session knows, by family name: a metric per font key (the
// drawing style's operation 11 value) and the font descriptor bytes. Session
// state, set up per test; never stored in a document.
#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace host {

constexpr std::size_t kFontDescriptorSize = 32;
// The descriptor byte holding the character set; 2 means a symbol font.
constexpr std::size_t kFontDescriptorCharSetByte = 23;

struct FontData {
  std::map<std::uint64_t, double> metrics;  // by font key
  double default_metric = 0;                // for a key not in metrics
  std::array<std::uint8_t, kFontDescriptorSize> descriptor{};
  bool has_descriptor = true;               // false: the descriptor call fails
  bool available = true;                    // false: known but not installed (answers carry flag 0x10)
  bool has_glyphs = true;                   // false: the font's glyph test (op24) answers 0
  double MetricFor(std::uint64_t key) const;
};

class FontCatalog {
 public:
  // Adds or replaces a family.
  void Add(std::u16string family, FontData font) { m_Fonts[std::move(family)] = std::move(font); }
  void Remove(const std::u16string& family) { m_Fonts.erase(family); }
  // Family names match exactly; null when unknown.
  const FontData* Find(const std::u16string& family) const;

 private:
  std::map<std::u16string, FontData> m_Fonts;
};

}  // namespace host
