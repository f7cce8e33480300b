/*
 * Binds each record type to a kind text, a default class and a rule for the classes its objects
 * may carry, through specialisations of KindTraits. Two macros write the regular specialisations,
 * and kinds that take exactly two classes are written by hand. The functions at the end take an
 * ObjectRecord, whose alternative is known only at run time, and answer from the traits of what it
 * holds.
 */
#pragma once
// The kinds of record a document file holds: the "kind" text of each
// alternative of ObjectRecord and the class its objects get by default.
#include <string_view>
#include <variant>

#include "host/document/document_data.h"

namespace host {

// Has no body, so an alternative of ObjectRecord without a specialisation stops the build in
// MakeRecordOfKind instead of going without a kind text.
template <class R>
struct KindTraits;

// The class must equal the default, so an invalid ID is refused along with the class of any other
// kind.
#define QDX_KIND(R, text, cls)                                      \
  template <>                                                       \
  struct KindTraits<R> {                                            \
    static constexpr std::string_view kName = text;                 \
    static constexpr ClassID kDefaultClass = cls;                   \
    static bool AllowsClass(ClassID c) { return c == kDefaultClass; } \
  }
// For kinds whose objects come in many classes: each valid ID passes, and the default does not
// limit them.
#define QDX_KIND_ANY_CLASS(R, text, cls)                            \
  template <>                                                       \
  struct KindTraits<R> {                                            \
    static constexpr std::string_view kName = text;                 \
    static constexpr ClassID kDefaultClass = cls;                   \
    static bool AllowsClass(ClassID c) { return c.IsValid(); }      \
  }

QDX_KIND_ANY_CLASS(PlainObjectRecord, "object", kClass_Object);
QDX_KIND(DocumentRecord, "document", kClass_Document);
// Endnote stories use the same record as text stories and differ by class alone, so two classes
// pass.
template <>
struct KindTraits<StoryRecord> {
  static constexpr std::string_view kName = "story";
  static constexpr ClassID kDefaultClass = kClass_TextStory;
  static bool AllowsClass(ClassID c) { return c == kClass_TextStory || c == kClass_EndnoteStory; }
};
QDX_KIND(ParagraphStyleRecord, "paragraph_style", kClass_ParagraphStyle);
QDX_KIND(CharacterStyleRecord, "character_style", kClass_CharacterStyle);
QDX_KIND(StyleGroupRecord, "style_group", kClass_StyleGroup);
QDX_KIND(SwatchRecord, "swatch", kClass_Swatch);
QDX_KIND(ConditionRecord, "condition", kClass_Condition);
QDX_KIND(HyperlinkSourceRecord, "hyperlink_source", kClass_HyperlinkSource);
QDX_KIND(HyperlinkDestinationRecord, "hyperlink_destination", kClass_HyperlinkDestination);
QDX_KIND(DestinationMarkerRecord, "destination_marker", kClass_HyperlinkTextDestinationMarker);
QDX_KIND(BookmarkRecord, "bookmark", kClass_Bookmark);
QDX_KIND(XMLElementRecord, "xml_element", kClass_XMLElement);
QDX_KIND(FootnoteRecord, "footnote", kClass_FootnoteReference);
QDX_KIND(EndnoteReferenceRecord, "endnote_reference", kClass_EndnoteReference);
QDX_KIND(TableRecord, "table", kClass_Table);
QDX_KIND(TableAnchorRecord, "table_anchor", kClass_TableAnchor);
QDX_KIND(TextVariableRecord, "text_variable", kClass_TextVariable);
QDX_KIND(VariableInstanceRecord, "variable_instance", kClass_TextVariableInstance);
QDX_KIND(IndexRecord, "index", kClass_Index);
QDX_KIND(IndexMarkRecord, "index_mark", kClass_IndexMark);
QDX_KIND_ANY_CLASS(InlineObjectRecord, "inline_object", kClass_InlineObject);
QDX_KIND(LayerRecord, "layer", kClass_Layer);
// A master spread is a SpreadRecord too; only the class tells it from a plain spread.
template <>
struct KindTraits<SpreadRecord> {
  static constexpr std::string_view kName = "spread";
  static constexpr ClassID kDefaultClass = kClass_Spread;
  static bool AllowsClass(ClassID c) { return c == kClass_Spread || c == kClass_MasterSpread; }
};
QDX_KIND(LayoutPageRecord, "page", kClass_Page);
QDX_KIND_ANY_CLASS(FrameRecord, "frame", kClass_TextFrame);
// languages, fonts, tints, links to files
QDX_KIND(LanguageRecord, "language", kClass_Language);
QDX_KIND(FontFamilyRecord, "font_family", kClass_FontFamily);
QDX_KIND(TintRecord, "tint", kClass_Tint);
QDX_KIND(LinkResourceRecord, "link_resource", kClass_LinkResource);
QDX_KIND(FileLinkRecord, "file_link", kClass_FileLink);

#undef QDX_KIND
#undef QDX_KIND_ANY_CLASS

// "story" for a StoryRecord.
std::string_view KindName(const ObjectRecord& record);
ClassID DefaultClassOf(const ObjectRecord& record);
// ValidateDocument refuses the document when this gives false, so a further class for a
// hand-written kind has to be added to its AllowsClass first.
bool KindAllowsClass(const ObjectRecord& record, ClassID cls);
// The empty record of the kind called `name`; false when there is none.
bool MakeRecordOfKind(std::string_view name, ObjectRecord* out);

}  // namespace host
