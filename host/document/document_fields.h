/*
 * Binds each record struct to an ordered tuple of field entries, each pairing a key of the file
 * with a pointer to member and, where given, flags. The tuple comes from a static Get in a
 * specialization of FieldList, so generic code can walk a struct's members without naming them.
 * Two wrapper types, CompositionBox and AttributeListBox, get a Codec of their own instead, which
 * unwraps the value and hands it to the codec of the plain type. No state is kept here, since each
 * Get builds its tuple afresh. C++ requires a specialization to be declared before anything
 * instantiates it, so a new one has to come ahead of its first use.
 */
#pragma once
// The member names of every record of the document file, in file order.
#include <tuple>

#include "host/document/json_codec.h"

namespace host::json {

// The key is the member's own spelling, so renaming a struct member also renames its key in the
// file. The value type is deduced from the member through an unevaluated S{}, which means S must
// be default constructible. Flags are optional: QDX_FIELD(S, style, kRef) becomes an entry of
// "style", &S::style, kRef, while QDX_FIELD(S, grep) stops after &S::grep.
#define QDX_FIELD(S, name, ...) \
  Field<S, std::remove_cvref_t<decltype(S{}.name)>> { #name, &S::name __VA_OPT__(, ) __VA_ARGS__ }

template <>
struct FieldList<AttributeData> {
  using S = AttributeData;
  static auto Get() {
    // The first entry is spelled out because class is a C++ keyword and cannot be a member name:
    // the key is "class", the member class_id. The macro would have made the key "class_id".
    return std::make_tuple(Field<S, ClassID>{"class", &S::class_id, kAlways}, QDX_FIELD(S, name), QDX_FIELD(S, value),
                           QDX_FIELD(S, real), QDX_FIELD(S, int_value), QDX_FIELD(S, underline),
                           QDX_FIELD(S, value_object, kRef));
  }
};

template <>
struct FieldList<GrepStyleRuleData> {
  using S = GrepStyleRuleData;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, style, kRef), QDX_FIELD(S, grep)); }
};

// One list serves both a run's composition, by way of Codec<CompositionBox>, and the "composition"
// entry in StyleFields. A key added or renamed here therefore changes runs and styles alike.
template <>
struct FieldList<CompositionData> {
  using S = CompositionData;
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, break_kind), QDX_FIELD(S, left_indent), QDX_FIELD(S, first_line_indent),
                           QDX_FIELD(S, alignment), QDX_FIELD(S, drop_cap_characters),
                           QDX_FIELD(S, drop_cap_lines), QDX_FIELD(S, nested_styles_on),
                           QDX_FIELD(S, nested_styles, kRef), QDX_FIELD(S, grep_styles),
                           QDX_FIELD(S, font_key), QDX_FIELD(S, run_measure),
                           QDX_FIELD(S, nested_style_lengths));
  }
};

// A run's composition: read and written as its values.
template <>
struct Codec<CompositionBox> {
  // The wrapper leaves no trace in the output: the result is exactly what the plain
  // CompositionData gives.
  static Json Write(const CompositionBox& box) { return Codec<CompositionData>::Write(box.Get()); }
  // Text counterpart of Write, appending to out. The indent is passed on unchanged because the box
  // adds no nesting level of its own.
  static void Put(std::string& out, const CompositionBox& box, int indent) {
    Codec<CompositionData>::Put(out, box.Get(), indent);
  }
  // Reads into a fresh local, so nothing the box held before can show through where j leaves a
  // member out. If the inner read throws, the box still has its old value, as it is assigned only
  // at the end.
  static void Read(const Json& j, CompositionBox& box, ReadContext& ctx) {
    CompositionData values;
    Codec<CompositionData>::Read(j, values, ctx);
    box = values;
  }
};

// A run's overrides: as an optional list (null reads as none).
template <>
struct Codec<AttributeListBox> {
  // No list and an empty list are different cases: the first gives null, the second goes to the
  // list codec like any other list. The explicit Json(nullptr) gives the null arm the Json type
  // instead of a bare nullptr.
  static Json Write(const AttributeListBox& box) {
    return box.has_value() ? Codec<AttributeList>::Write(*box) : Json(nullptr);
  }
  static void Put(std::string& out, const AttributeListBox& box, int indent) {
    if (box.has_value()) {
      Codec<AttributeList>::Put(out, *box, indent);
    } else {
      // Has to stay the same null that Write yields, since Read tests for it to tell an absent
      // list from a present one.
      out += "null";
    }
  }
  static void Read(const Json& j, AttributeListBox& box, ReadContext& ctx) {
    // Null is handled before the list codec is called, and it clears any list the box already
    // held, so reading into a used box leaves no old overrides behind.
    if (j.is_null()) {
      box.reset();
      return;
    }
    // As with the composition, the list is built aside and moved in only when complete, so a
    // throwing read leaves the box as it was.
    AttributeList list;
    Codec<AttributeList>::Read(j, list, ctx);
    box = std::move(list);
  }
};

template <>
struct FieldList<StyleRunData> {
  using S = StyleRunData;
  // A run has a length but no start, so its position follows from the runs before it: after runs
  // of 5 and 3, the next begins 8 further on. Reordering runs moves them in the text.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, length, kAlways), QDX_FIELD(S, style, kRef), QDX_FIELD(S, overrides),
                           QDX_FIELD(S, composition));
  }
};

template <>
struct FieldList<OwnedItemRecord> {
  using S = OwnedItemRecord;
  // Like an attribute, an owned item stores class_id under the key "class", here after at and uid.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, at, kAlways), QDX_FIELD(S, uid, kAlways),
                           Field<S, ClassID>{"class", &S::class_id, kAlways});
  }
};

template <>
struct FieldList<ThreadData> {
  using S = ThreadData;
  // Flags are combined with |, as on owner. Unlike a style run, a thread states its own start as
  // well as its length.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, owner, kRef | kAlways), QDX_FIELD(S, key), QDX_FIELD(S, start, kAlways),
                           QDX_FIELD(S, length, kAlways));
  }
};

template <>
struct FieldList<TrackedChangeData> {
  using S = TrackedChangeData;
  // The key "kind" is this struct's own member here. LayoutPageRecord has to avoid that key for
  // its kind.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, kind, kAlways), QDX_FIELD(S, start, kAlways),
                           QDX_FIELD(S, length, kAlways));
  }
};

template <>
struct FieldList<ConditionRunData> {
  using S = ConditionRunData;
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, start, kAlways), QDX_FIELD(S, length, kAlways),
                           QDX_FIELD(S, conditions, kRef));
  }
};

template <>
struct FieldList<DocumentRecord> {
  using S = DocumentRecord;
  // The entries up to links carry kRef; only setting_244 and cross_reference_prefix are listed as
  // plain values.
  static auto Get() {
    return std::make_tuple(
        QDX_FIELD(S, stories, kRef), QDX_FIELD(S, paragraph_styles, kRef), QDX_FIELD(S, character_styles, kRef),
        QDX_FIELD(S, swatches, kRef), QDX_FIELD(S, conditions, kRef), QDX_FIELD(S, hyperlink_sources, kRef),
        QDX_FIELD(S, hyperlink_destinations, kRef), QDX_FIELD(S, bookmarks, kRef),
        QDX_FIELD(S, text_variables, kRef), QDX_FIELD(S, indexes, kRef), QDX_FIELD(S, xml_elements, kRef),
        QDX_FIELD(S, layers, kRef), QDX_FIELD(S, spreads, kRef), QDX_FIELD(S, master_spreads, kRef),
        // languages, fonts, links to files, the document setting
        QDX_FIELD(S, languages, kRef), QDX_FIELD(S, font_families, kRef), QDX_FIELD(S, links, kRef),
        QDX_FIELD(S, setting_244), QDX_FIELD(S, cross_reference_prefix));
  }
};

template <>
struct FieldList<PlacedUnitData> {
  using S = PlacedUnitData;
  // frame has no kRef here or in ComposedLineData, whereas frames in StoryRecord does, so the two
  // are not treated alike.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, at, kAlways), QDX_FIELD(S, x, kAlways), QDX_FIELD(S, y, kAlways),
                           QDX_FIELD(S, frame));
  }
};

template <>
struct FieldList<ComposedRunData> {
  using S = ComposedRunData;
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, length, kAlways), QDX_FIELD(S, height), QDX_FIELD(S, offset),
                           QDX_FIELD(S, object_value));
  }
};

template <>
struct FieldList<ComposedLineData> {
  using S = ComposedLineData;
  // A line gives its start and length, while the entries of ComposedRunData give only a length and
  // so depend on their order.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, frame), QDX_FIELD(S, start, kAlways), QDX_FIELD(S, length, kAlways),
                           QDX_FIELD(S, width), QDX_FIELD(S, text_height), QDX_FIELD(S, line_height),
                           QDX_FIELD(S, origin_x), QDX_FIELD(S, origin_y), QDX_FIELD(S, transform),
                           QDX_FIELD(S, runs));
  }
};

template <>
struct FieldList<ComposedTextData> {
  using S = ComposedTextData;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, units), QDX_FIELD(S, lines)); }
};

template <>
struct FieldList<StoryRecord> {
  using S = StoryRecord;
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, text, kAlways), QDX_FIELD(S, own_length, kAlways),
                           QDX_FIELD(S, paragraph_runs), QDX_FIELD(S, character_runs), QDX_FIELD(S, owned_items),
                           QDX_FIELD(S, threads), QDX_FIELD(S, changes), QDX_FIELD(S, track_changes),
                           QDX_FIELD(S, condition_runs), QDX_FIELD(S, frames, kRef), QDX_FIELD(S, kind_id),
                           QDX_FIELD(S, missing_strands), QDX_FIELD(S, composed));
  }
};

// Shared by paragraph and character styles, which keeps their keys and order identical. The types
// are written out rather than deduced, so a style record must have name, based_on, attributes and
// composition members whose types match these entries.
template <class S>
auto StyleFields() {
  return std::make_tuple(Field<S, std::u16string>{"name", &S::name, kAlways},
                         Field<S, UID>{"based_on", &S::based_on, kRef},
                         Field<S, OptionalAttributeList>{"attributes", &S::attributes},
                         Field<S, CompositionData>{"composition", &S::composition});
}
template <>
struct FieldList<ParagraphStyleRecord> {
  static auto Get() { return StyleFields<ParagraphStyleRecord>(); }
};
template <>
struct FieldList<CharacterStyleRecord> {
  static auto Get() { return StyleFields<CharacterStyleRecord>(); }
};

template <>
struct FieldList<StyleGroupRecord> {
  using S = StyleGroupRecord;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, name), QDX_FIELD(S, children, kRef)); }
};

template <>
struct FieldList<PlainObjectRecord> {
  // An empty tuple says that the record has no members of its own to list; the specialization is
  // still needed for the type to have a FieldList.
  static auto Get() { return std::tuple<>(); }
};

template <>
struct FieldList<SwatchRecord> {
  using S = SwatchRecord;
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, name, kAlways), QDX_FIELD(S, color_space), QDX_FIELD(S, components));
  }
};

template <>
struct FieldList<ConditionRecord> {
  using S = ConditionRecord;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, name, kAlways), QDX_FIELD(S, state, kAlways)); }
};

template <>
struct FieldList<HyperlinkSourceRecord> {
  using S = HyperlinkSourceRecord;
  // The range is given as start and end, not as start and length like threads, tracked changes and
  // condition runs. Take care when moving values between them.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, story, kRef | kAlways), QDX_FIELD(S, start, kAlways),
                           QDX_FIELD(S, end, kAlways), QDX_FIELD(S, name), QDX_FIELD(S, cross_reference),
                           QDX_FIELD(S, destination_number), QDX_FIELD(S, destination, kRef));
  }
};

template <>
struct FieldList<HyperlinkDestinationRecord> {
  using S = HyperlinkDestinationRecord;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, name), QDX_FIELD(S, type_name)); }
};

template <>
struct FieldList<DestinationMarkerRecord> {
  using S = DestinationMarkerRecord;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, destination, kRef)); }
};

template <>
struct FieldList<BookmarkRecord> {
  using S = BookmarkRecord;
  // children carries kRef, as in StyleGroupRecord and XMLElementRecord, so the tree is made of
  // references between records, not of records nested in place.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, name), QDX_FIELD(S, destination, kRef), QDX_FIELD(S, children, kRef));
  }
};

template <>
struct FieldList<XMLElementRecord> {
  using S = XMLElementRecord;
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, tag, kAlways), QDX_FIELD(S, story, kRef), QDX_FIELD(S, start),
                           QDX_FIELD(S, length), QDX_FIELD(S, children, kRef));
  }
};

template <>
struct FieldList<FootnoteRecord> {
  using S = FootnoteRecord;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, story, kRef | kAlways)); }
};

template <>
struct FieldList<EndnoteReferenceRecord> {
  using S = EndnoteReferenceRecord;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, endnote_story, kRef)); }
};

template <>
struct FieldList<TableCellData> {
  using S = TableCellData;
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, row, kAlways), QDX_FIELD(S, column, kAlways), QDX_FIELD(S, grid_id),
                           QDX_FIELD(S, parcels), QDX_FIELD(S, row_span), QDX_FIELD(S, column_span));
  }
};

template <>
struct FieldList<TableRecord> {
  using S = TableRecord;
  // Table and anchor point at each other, through anchor here and table in TableAnchorRecord. Code
  // that changes one side must keep the other in step.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, story, kRef | kAlways), QDX_FIELD(S, anchor, kRef), QDX_FIELD(S, rows),
                           QDX_FIELD(S, columns), QDX_FIELD(S, cells));
  }
};

template <>
struct FieldList<TableAnchorRecord> {
  using S = TableAnchorRecord;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, table, kRef | kAlways)); }
};

template <>
struct FieldList<TextVariableRecord> {
  using S = TextVariableRecord;
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, name, kAlways), QDX_FIELD(S, type), QDX_FIELD(S, custom_text),
                           QDX_FIELD(S, text_before), QDX_FIELD(S, text_after));
  }
};

template <>
struct FieldList<VariableInstanceRecord> {
  using S = VariableInstanceRecord;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, variable_name), QDX_FIELD(S, current_text)); }
};

template <>
struct FieldList<TopicLevelData> {
  using S = TopicLevelData;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, display), QDX_FIELD(S, sort)); }
};

template <>
struct FieldList<IndexTopicData> {
  using S = IndexTopicData;
  // Of the members listed, only xref_a and xref_b carry kRef; levels and the counts and values are
  // plain data of the topic.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, levels), QDX_FIELD(S, entry_count), QDX_FIELD(S, record_value),
                           QDX_FIELD(S, record_extra), QDX_FIELD(S, xref_a, kRef), QDX_FIELD(S, xref_b, kRef));
  }
};

template <>
struct FieldList<IndexSectionData> {
  using S = IndexSectionData;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, name), QDX_FIELD(S, topics)); }
};

template <>
struct FieldList<IndexRecord> {
  using S = IndexRecord;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, sections)); }
};

template <>
struct FieldList<IndexMarkRecord> {
  using S = IndexMarkRecord;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, levels)); }
};

template <>
struct FieldList<InlineObjectRecord> {
  using S = InlineObjectRecord;
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, counts_extent), QDX_FIELD(S, extent_a), QDX_FIELD(S, extent_pair));
  }
};

template <>
struct FieldList<LayerRecord> {
  using S = LayerRecord;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, name), QDX_FIELD(S, visible, kAlways)); }
};

template <>
struct FieldList<SpreadRecord> {
  using S = SpreadRecord;
  // pages refers to the page records, and each page names its spread in return, so moving a page
  // touches both records.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, master), QDX_FIELD(S, name), QDX_FIELD(S, pages, kRef),
                           QDX_FIELD(S, transform));
  }
};

template <>
struct FieldList<LayoutPageRecord> {
  using S = LayoutPageRecord;
  // The kind member goes under "page_kind", a key the macro cannot produce, so its entry and its
  // std::int32_t type are written by hand. master_spread carries kRef, while master_index is a
  // plain value.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, spread, kRef), QDX_FIELD(S, bounds), QDX_FIELD(S, transform),
                           QDX_FIELD(S, master_spread, kRef), QDX_FIELD(S, master_index),
                           Field<S, std::int32_t>{"page_kind", &S::kind},  // "kind" names the record
                           QDX_FIELD(S, display_name), QDX_FIELD(S, number_text));
  }
};

template <>
struct FieldList<FrameRecord> {
  using S = FrameRecord;
  // story, parent, content, layer and page refer to other records; bounds, transform and hidden
  // are the frame's own values.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, story, kRef), QDX_FIELD(S, parent, kRef), QDX_FIELD(S, content, kRef),
                           QDX_FIELD(S, bounds), QDX_FIELD(S, transform), QDX_FIELD(S, layer, kRef),
                           QDX_FIELD(S, hidden), QDX_FIELD(S, page, kRef));
  }
};

// Languages, font families, tints, links to files and their resources.
template <>
struct FieldList<LanguageRecord> {
  using S = LanguageRecord;
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, name), QDX_FIELD(S, code, kAlways), QDX_FIELD(S, dictionary_name));
  }
};

template <>
struct FieldList<FontFamilyRecord> {
  using S = FontFamilyRecord;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, name, kAlways)); }
};

template <>
struct FieldList<TintRecord> {
  using S = TintRecord;
  // A tint stores no name or color components of its own, only the reference to its base and a
  // percent, both flagged kAlways.
  static auto Get() { return std::make_tuple(QDX_FIELD(S, base, kRef | kAlways), QDX_FIELD(S, percent, kAlways)); }
};

template <>
struct FieldList<LinkResourceRecord> {
  using S = LinkResourceRecord;
  static auto Get() { return std::make_tuple(QDX_FIELD(S, uri, kAlways)); }
};

template <>
struct FieldList<FileLinkRecord> {
  using S = FileLinkRecord;
  // resource carries kRef but object does not, so object is handled as a plain value.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, resource, kRef), QDX_FIELD(S, linked, kAlways), QDX_FIELD(S, object),
                           QDX_FIELD(S, link_class), QDX_FIELD(S, link_kind));
  }
};

// notes
template <>
struct FieldList<NoteRecord> {
  using S = NoteRecord;
  // A note holds its text directly, unlike FootnoteRecord, which refers to a story. None of its
  // entries has a flag.
  static auto Get() {
    return std::make_tuple(QDX_FIELD(S, text), QDX_FIELD(S, author), QDX_FIELD(S, created), QDX_FIELD(S, modified));
  }
};

#undef QDX_FIELD

}  // namespace host::json
