#pragma once
// The names of the container's node tree. The import and the translation
// tool find every piece of a document by these names and element numbers,
// so they are a file format: never change one. "X/" is a folder, "X[]/" a
// folder repeated per element, "X{}" a record bundle, "!1:" the run-level
// nodes of a text run.
#include <cstdint>

namespace qdx_nodes {

// Book level
inline constexpr const char* kBook = "Book/";
inline constexpr const char* kObjectsPool = "ObjectsPool/";
inline constexpr const char* kDocumentsSet = "DocumentsSet/";
inline constexpr const char* kAttrs = "Attrs{}";
inline constexpr const char* kStringsMap = "StringsMap{}";

// Document level
inline constexpr const char* kDocumentItem = "Document[]/";
inline constexpr const char* kStylesSet = "StylesSet/";
inline constexpr const char* kTextVariablesSet = "TextVariablesSet/";
inline constexpr const char* kStoriesSet = "StoriesSet/";

// Styles and variables
inline constexpr const char* kStyleInfoItem = "StyleInfo[]/";
inline constexpr const char* kThisStyleRef = "ThisStyleRef";
inline constexpr const char* kBaseStyleRef = "BaseStyleRef";
inline constexpr const char* kTextVariablesDecItem = "TextVariablesDec[]/";

// Stories, paragraphs, runs
inline constexpr const char* kStoryItem = "Story[]/";
inline constexpr const char* kParagraphsSet = "ParagraphsSet/";
inline constexpr const char* kParagraphItem = "Paragraph[]/";
inline constexpr const char* kStyleRef = "StyleRef";
inline constexpr const char* kTextRunItem = "TextRun[]/";
inline constexpr const char* kConditionalTextListSet = "ConditionalTextListSet/";
inline constexpr const char* kConditionalTextListItem = "ConditionalTextList[]/";

// Run level
inline constexpr const char* kUnicodes = "!1:Unicodes";
inline constexpr const char* kSpecialChars = "!1:SpecialChars{}";
inline constexpr const char* kTextVariables = "!1:TextVariables{}";
inline constexpr const char* kPlaceHolders = "!1:PlaceHolders{}";
inline constexpr const char* kRefPoints = "!1:RefPoints{}";
inline constexpr const char* kConditionalText = "!1:ConditionalText{}";

// Index document
inline constexpr std::uint32_t kMainDocument = 0;
inline constexpr std::uint32_t kIndexDocument = 1;

}  // namespace qdx_nodes
