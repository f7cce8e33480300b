#pragma once
// A document as plain data: objects by UID, each a class and one record.
// The interfaces of host/ are views over this data; the document file
// (document_file.h) stores it. Texts are UTF-16 (story and note texts a
// CompactText, one byte a unit while they fit); text positions are UTF-16
// units; half-open ranges. Adding a record kind: a struct here, an
// alternative HeldRecord<R> of ObjectRecord, an entry in document_kinds.cpp,
// and, when it holds text positions, an overload in text_edit.cpp (and, for
// an object holding a range in another object's story, a place in
// TextRangeHolders).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "host/core/class_ids.h"
#include "host/core/id_types.h"
#include "host/document/object_table.h"
#include "host/values/base_types.h"
#include "host/values/compact_text.h"
#include "host/values/geometry.h"

namespace host {

// One attribute of an attribute list (a text attribute object).
struct AttributeData {
  ClassID class_id = kClass_TextAttribute;
  std::u16string name;                                   // report (0x9301): name text
  std::u16string value;                                  // report: value text
  std::optional<double> real;                            // real value (0x1B06)
  std::optional<std::int32_t> int_value;                 // integer value (0x1B04)
  std::optional<std::array<std::int32_t, 2>> underline;  // underline type (0x1B6E): first, second
  UID value_object = kInvalidUID;  // when set, the value text is this object's name (swatch, style)
  friend bool operator==(const AttributeData&, const AttributeData&) = default;
};
using AttributeList = std::vector<AttributeData>;
// Null: the owner has no attribute list at all (not even an empty one).
using OptionalAttributeList = std::optional<AttributeList>;

struct GrepStyleRuleData {
  UID style = kInvalidUID;
  std::u16string grep;
  friend bool operator==(const GrepStyleRuleData&, const GrepStyleRuleData&) = default;
};

// Values of the composition style (0x210) and drawing style of a style run.
// Resolved per field: character run, character style chain, paragraph run,
// paragraph style chain; unset everywhere gives 0 (or an empty list).
struct CompositionData {
  std::optional<std::int32_t> break_kind;            // 0x210 op47: 1 column, 2 frame, 3 page, 4 odd, 5 even
  std::optional<double> left_indent;                 // op19
  std::optional<double> first_line_indent;           // op22
  std::optional<std::int32_t> alignment;             // op29: 0 left, 1 center, 2 right, ...
  std::optional<std::int16_t> drop_cap_characters;   // op40, first value
  std::optional<std::int16_t> drop_cap_lines;        // op40, second value
  std::optional<bool> nested_styles_on;              // op80
  std::optional<std::vector<UID>> nested_styles;     // op82: the rules' styles
  std::optional<std::vector<GrepStyleRuleData>> grep_styles;  // op84
  std::optional<std::uint64_t> font_key;             // drawing style op11
  std::optional<double> run_measure;                 // drawing style op32
  // Units each nested-style rule styles (parallel to nested_styles; a rule
  // without one runs to the paragraph's end); utility 0x240 reads them.
  std::optional<std::vector<std::int32_t>> nested_style_lengths;
  friend bool operator==(const CompositionData&, const CompositionData&) = default;
};

// A style run's composition values, kept apart from the run: most runs set
// none, and such a run then holds a null pointer instead of every field.
// Reads see a CompositionData (all unset when none); -> on a box that is
// not const makes the values to change them. Equal when the values are.
class CompositionBox {
 public:
  CompositionBox() = default;
  CompositionBox(const CompositionData& values) { *this = values; }  // NOLINT: a run takes values as they are
  CompositionBox(const CompositionBox& other) : CompositionBox(other.Get()) {}
  CompositionBox(CompositionBox&&) noexcept = default;
  CompositionBox& operator=(const CompositionBox& other) { return *this = other.Get(); }
  CompositionBox& operator=(CompositionBox&&) noexcept = default;
  CompositionBox& operator=(const CompositionData& values) {
    if (values == CompositionData{}) {
      m_Values.reset();
    } else if (m_Values) {
      *m_Values = values;
    } else {
      m_Values = std::make_unique<CompositionData>(values);
    }
    return *this;
  }

  const CompositionData& Get() const { return m_Values ? *m_Values : None(); }
  operator const CompositionData&() const { return Get(); }  // NOLINT: read as the values
  const CompositionData* operator->() const { return &Get(); }
  CompositionData* operator->() { return &Edit(); }
  CompositionData& Edit() {
    if (!m_Values) m_Values = std::make_unique<CompositionData>();
    return *m_Values;
  }
  // For the walks over a record's members: a box holds values, or nothing to visit.
  bool has_value() const { return m_Values != nullptr; }
  explicit operator bool() const { return has_value(); }
  const CompositionData& operator*() const { return Get(); }

  friend bool operator==(const CompositionBox& a, const CompositionBox& b) { return a.Get() == b.Get(); }
  friend void swap(CompositionBox& a, CompositionBox& b) noexcept { a.m_Values.swap(b.m_Values); }

 private:
  static const CompositionData& None() {
    static const CompositionData kNone;
    return kNone;
  }
  std::unique_ptr<CompositionData> m_Values;
};

// A run's overrides, read like an OptionalAttributeList: one pointer, where
// the empty list (what nearly every run has) and no list at all take no
// block of their own. Writing through a box without a list of its own (->,
// *, Edit) gives it one.
class AttributeListBox {
 public:
  AttributeListBox() = default;                 // no list, as a value-initialized optional
  AttributeListBox(std::nullopt_t) {}           // NOLINT: as an optional
  AttributeListBox(AttributeList list) { *this = std::move(list); }  // NOLINT: a run takes a list as it is
  AttributeListBox(const OptionalAttributeList& list) {  // NOLINT: as an optional
    if (list) *this = *list;
  }
  AttributeListBox(const AttributeListBox& other) {
    if (other.has_value()) *this = *other;
  }
  AttributeListBox(AttributeListBox&& other) noexcept : m_List(other.m_List) { other.m_List = nullptr; }
  AttributeListBox& operator=(const AttributeListBox& other) {
    if (this != &other) {
      if (other.has_value()) {
        *this = *other;
      } else {
        reset();
      }
    }
    return *this;
  }
  AttributeListBox& operator=(AttributeListBox&& other) noexcept {
    if (this != &other) {
      Free();
      m_List = other.m_List;
      other.m_List = nullptr;
    }
    return *this;
  }
  AttributeListBox& operator=(AttributeList list) {
    if (list.empty()) {
      Free();
      m_List = Empty();
    } else if (Owned()) {
      *m_List = std::move(list);
    } else {
      m_List = new AttributeList(std::move(list));
    }
    return *this;
  }
  AttributeListBox& operator=(std::nullopt_t) {
    reset();
    return *this;
  }
  ~AttributeListBox() { Free(); }

  bool has_value() const { return m_List != nullptr; }
  explicit operator bool() const { return has_value(); }
  void reset() {
    Free();
    m_List = nullptr;
  }
  const AttributeList& operator*() const { return Owned() ? *m_List : None(); }
  const AttributeList* operator->() const { return &**this; }
  AttributeList& operator*() { return Edit(); }
  AttributeList* operator->() { return &Edit(); }
  // The list to change (made, empty, when there is none).
  AttributeList& Edit() {
    if (!Owned()) m_List = new AttributeList();
    return *m_List;
  }

  friend bool operator==(const AttributeListBox& a, const AttributeListBox& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }
  friend void swap(AttributeListBox& a, AttributeListBox& b) noexcept { std::swap(a.m_List, b.m_List); }

 private:
  // The mark of the empty list: a value no list has, never read through, so
  // that a box made in one module and ended in another agrees on it.
  static AttributeList* Empty() { return reinterpret_cast<AttributeList*>(alignof(AttributeList)); }
  // What the empty list reads as.
  static const AttributeList& None() {
    static const AttributeList kNone;
    return kNone;
  }
  bool Owned() const { return m_List != nullptr && m_List != Empty(); }
  void Free() {
    if (Owned()) delete m_List;
  }
  AttributeList* m_List = nullptr;  // null: no list; Empty(): the empty list; else owned
};

struct StyleRunData {
  std::int32_t length = 0;
  UID style = kInvalidUID;  // 0: none
  AttributeListBox overrides = AttributeList{};
  CompositionBox composition;
  friend bool operator==(const StyleRunData&, const StyleRunData&) = default;
  // Four words exchanged, no block freed or checked: what an edit moving
  // the runs after an erased one down uses.
  friend void swap(StyleRunData& a, StyleRunData& b) noexcept {
    std::swap(a.length, b.length);
    std::swap(a.style, b.style);
    swap(a.overrides, b.overrides);
    swap(a.composition, b.composition);
  }
};

struct OwnedItemRecord {
  TextIndex at = 0;
  UID uid = kInvalidUID;  // may name no object (the strand reports it as it stands)
  ClassID class_id;
  friend bool operator==(const OwnedItemRecord&, const OwnedItemRecord&) = default;
};

// A text thread after the story's own text: a footnote's text, a table cell.
struct ThreadData {
  UID owner = kInvalidUID;  // the footnote or table
  std::int32_t key = 0;     // the cell's grid ID; 0 for a footnote
  TextIndex start = 0;
  std::int32_t length = 0;
  friend bool operator==(const ThreadData&, const ThreadData&) = default;
};

enum class ChangeKind { kInsert, kDelete };

struct TrackedChangeData {
  ChangeKind kind = ChangeKind::kInsert;
  TextIndex start = 0;
  std::int32_t length = 0;
  friend bool operator==(const TrackedChangeData&, const TrackedChangeData&) = default;
};

struct ConditionRunData {
  TextIndex start = 0;
  std::int32_t length = 0;
  std::vector<UID> conditions;
  friend bool operator==(const ConditionRunData&, const ConditionRunData&) = default;
};

// The document boss, at the database's root UID.
struct DocumentRecord {
  std::vector<UID> stories;            // story list (0x238) order
  UID paragraph_styles = kInvalidUID;  // root style group of the paragraph style table (0xCA0C)
  UID character_styles = kInvalidUID;  // root style group of the character style table (0xCA0D)
  std::vector<UID> swatches;
  std::vector<UID> conditions;
  std::vector<UID> hyperlink_sources;
  std::vector<UID> hyperlink_destinations;
  std::vector<UID> bookmarks;          // top level of the bookmark tree
  std::vector<UID> text_variables;
  std::vector<UID> indexes;            // position 0 is the one exported
  std::vector<UID> xml_elements;
  std::vector<UID> layers;
  std::vector<UID> spreads;
  std::vector<UID> master_spreads;
  // What the import changes in a document: languages, fonts, links to files
  // and the document setting 0x244 (all optional in the file).
  std::vector<UID> languages;          // the document's language list (0x2D0D) in order
  std::vector<UID> font_families;      // the document font list (0x3E04) in order
  std::vector<UID> links;              // links to files, in the link manager's order
  std::uint16_t setting_244 = 0;       // the document setting flag (0x244 op4)
  std::u16string cross_reference_prefix;  // text a cross-reference source starts with (0xCA4B, util 0x10702)
  friend bool operator==(const DocumentRecord&, const DocumentRecord&) = default;
};

// An explicit composition of a story, used in place of the composer's
// (text_composer.md): units it does not place are overset. An edit of the
// story's text keeps it in step (text_edit.h).
struct PlacedUnitData {
  TextIndex at = 0;
  double x = 0;  // pasteboard
  double y = 0;
  std::int32_t frame = 0;  // index in the story's frames
  friend bool operator==(const PlacedUnitData&, const PlacedUnitData&) = default;
};

struct ComposedRunData {
  std::int32_t length = 0;
  double height = 0;
  double offset = 0;
  double object_value = 0;
  friend bool operator==(const ComposedRunData&, const ComposedRunData&) = default;
};

struct ComposedLineData {
  std::int32_t frame = 0;
  TextIndex start = 0;
  std::int32_t length = 0;
  double width = 0;
  double text_height = 0;
  double line_height = 0;
  double origin_x = 0;
  double origin_y = 0;
  PMMatrix transform;
  std::vector<ComposedRunData> runs;  // from the line's start on
  friend bool operator==(const ComposedLineData&, const ComposedLineData&) = default;
};

struct ComposedTextData {
  std::vector<PlacedUnitData> units;  // in text order
  std::vector<ComposedLineData> lines;  // in text order, not overlapping
  friend bool operator==(const ComposedTextData&, const ComposedTextData&) = default;
};

// A story: also its text model (one object answers both).
struct StoryRecord {
  CompactText text;                      // own text, then the threads' texts
  std::int32_t own_length = 0;           // end of the story's own text
  std::vector<StyleRunData> paragraph_runs;  // cover the whole text
  std::vector<StyleRunData> character_runs;  // cover the whole text
  std::vector<OwnedItemRecord> owned_items;  // in text order
  std::vector<ThreadData> threads;           // in text order, after own_length
  std::vector<TrackedChangeData> changes;
  bool track_changes = false;
  std::vector<ConditionRunData> condition_runs;
  std::vector<UID> frames;                   // layout: the story's frames in order
  std::uint32_t kind_id = 0;                 // 0x8C23 -> 0x16C; 0x1302C is skipped by the export
  std::set<ClassID> missing_strands;         // strand classes the text model does not give
  std::optional<ComposedTextData> composed;  // explicit positions and lines; absent: the composer's
  friend bool operator==(const StoryRecord&, const StoryRecord&) = default;
};

struct StyleRecord {
  std::u16string name;
  UID based_on = kInvalidUID;
  OptionalAttributeList attributes = AttributeList{};
  CompositionData composition;
  friend bool operator==(const StyleRecord&, const StyleRecord&) = default;
};
struct ParagraphStyleRecord : StyleRecord {
  friend bool operator==(const ParagraphStyleRecord&, const ParagraphStyleRecord&) = default;
};
struct CharacterStyleRecord : StyleRecord {
  friend bool operator==(const CharacterStyleRecord&, const CharacterStyleRecord&) = default;
};

struct StyleGroupRecord {
  std::u16string name;
  std::vector<UID> children;  // styles and groups, in order
  friend bool operator==(const StyleGroupRecord&, const StyleGroupRecord&) = default;
};

// An object with no data of its own; its class is what matters.
struct PlainObjectRecord {
  friend bool operator==(const PlainObjectRecord&, const PlainObjectRecord&) = default;
};

struct SwatchRecord {
  std::u16string name;
  std::int32_t color_space = 0;  // 5 RGB, 6 CMYK
  std::vector<double> components;  // 0..1
  friend bool operator==(const SwatchRecord&, const SwatchRecord&) = default;
};

struct ConditionRecord {
  std::u16string name;
  std::int16_t state = 1;  // visibility
  friend bool operator==(const ConditionRecord&, const ConditionRecord&) = default;
};

struct HyperlinkSourceRecord {
  UID story = kInvalidUID;
  TextIndex start = 0;
  TextIndex end = 0;
  std::u16string name;
  bool cross_reference = false;
  std::uint32_t destination_number = 0;
  UID destination = kInvalidUID;
  friend bool operator==(const HyperlinkSourceRecord&, const HyperlinkSourceRecord&) = default;
};

struct HyperlinkDestinationRecord {
  std::u16string name;
  std::u16string type_name;  // "Text Anchor", ...
  friend bool operator==(const HyperlinkDestinationRecord&, const HyperlinkDestinationRecord&) = default;
};

struct DestinationMarkerRecord {
  UID destination = kInvalidUID;
  friend bool operator==(const DestinationMarkerRecord&, const DestinationMarkerRecord&) = default;
};

struct BookmarkRecord {
  std::u16string name;
  UID destination = kInvalidUID;
  std::vector<UID> children;
  friend bool operator==(const BookmarkRecord&, const BookmarkRecord&) = default;
};

struct XMLElementRecord {
  std::u16string tag;
  UID story = kInvalidUID;
  TextIndex start = 0;
  std::int32_t length = 0;
  std::vector<UID> children;
  friend bool operator==(const XMLElementRecord&, const XMLElementRecord&) = default;
};

struct FootnoteRecord {
  UID story = kInvalidUID;  // the text model holding its thread (owner = this footnote)
  friend bool operator==(const FootnoteRecord&, const FootnoteRecord&) = default;
};

struct EndnoteReferenceRecord {
  UID endnote_story = kInvalidUID;
  friend bool operator==(const EndnoteReferenceRecord&, const EndnoteReferenceRecord&) = default;
};

struct TableCellData {
  std::int32_t row = 0;
  std::int32_t column = 0;
  std::int32_t grid_id = 0;  // key of the cell's thread
  std::vector<PMRect> parcels;
  std::int32_t row_span = 1;     // a merged cell: rows and columns it covers from (row, column)
  std::int32_t column_span = 1;
  friend bool operator==(const TableCellData&, const TableCellData&) = default;
};

struct TableRecord {
  UID story = kInvalidUID;   // text model holding the cells' threads (owner = this table)
  UID anchor = kInvalidUID;  // its table anchor
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::vector<TableCellData> cells;  // in iteration order
  friend bool operator==(const TableRecord&, const TableRecord&) = default;
};

struct TableAnchorRecord {
  UID table = kInvalidUID;
  friend bool operator==(const TableAnchorRecord&, const TableAnchorRecord&) = default;
};

struct TextVariableRecord {
  std::u16string name;
  ClassID type;
  std::u16string custom_text;
  std::u16string text_before;
  std::u16string text_after;
  friend bool operator==(const TextVariableRecord&, const TextVariableRecord&) = default;
};

struct VariableInstanceRecord {
  std::u16string variable_name;
  std::u16string current_text;
  friend bool operator==(const VariableInstanceRecord&, const VariableInstanceRecord&) = default;
};

struct TopicLevelData {
  std::u16string display;
  std::u16string sort;
  friend bool operator==(const TopicLevelData&, const TopicLevelData&) = default;
};

struct IndexTopicData {
  std::vector<TopicLevelData> levels;  // at most 4
  std::int32_t entry_count = 0;
  std::uint64_t record_value = 0;
  std::uint32_t record_extra = 0;
  UID xref_a = kInvalidUID;
  UID xref_b = kInvalidUID;
  friend bool operator==(const IndexTopicData&, const IndexTopicData&) = default;
};

struct IndexSectionData {
  std::u16string name;
  std::vector<IndexTopicData> topics;
  friend bool operator==(const IndexSectionData&, const IndexSectionData&) = default;
};

struct IndexRecord {
  std::vector<IndexSectionData> sections;
  friend bool operator==(const IndexRecord&, const IndexRecord&) = default;
};

struct IndexMarkRecord {
  std::vector<TopicLevelData> levels;  // at most 4
  friend bool operator==(const IndexMarkRecord&, const IndexMarkRecord&) = default;
};

struct InlineObjectRecord {
  bool counts_extent = false;
  double extent_a = 0;
  std::array<double, 2> extent_pair{};
  friend bool operator==(const InlineObjectRecord&, const InlineObjectRecord&) = default;
};

struct LayerRecord {
  std::u16string name;
  bool visible = true;
  friend bool operator==(const LayerRecord&, const LayerRecord&) = default;
};

struct SpreadRecord {
  bool master = false;
  std::u16string name;  // master spreads
  std::vector<UID> pages;
  PMMatrix transform;   // spread to pasteboard
  friend bool operator==(const SpreadRecord&, const SpreadRecord&) = default;
};

struct LayoutPageRecord {
  UID spread = kInvalidUID;
  PMRect bounds;        // inner
  PMMatrix transform;   // inner to pasteboard
  UID master_spread = kInvalidUID;
  std::int32_t master_index = 0;
  std::int32_t kind = 0;
  std::u16string display_name;
  std::u16string number_text;
  friend bool operator==(const LayoutPageRecord&, const LayoutPageRecord&) = default;
};

struct FrameRecord {
  UID story = kInvalidUID;
  UID parent = kInvalidUID;
  UID content = kInvalidUID;
  PMRect bounds;        // inner
  PMMatrix transform;   // inner to pasteboard
  UID layer = kInvalidUID;
  bool hidden = false;
  UID page = kInvalidUID;
  friend bool operator==(const FrameRecord&, const FrameRecord&) = default;
};

// What the import changes in a document: languages, font families, tints
// and links to files with their resources.
struct LanguageRecord {
  std::u16string name;
  std::uint16_t code = 0;  // (sub-language << 8) | language ID
  std::u16string dictionary_name;
  friend bool operator==(const LanguageRecord&, const LanguageRecord&) = default;
};

struct FontFamilyRecord {
  std::u16string name;
  friend bool operator==(const FontFamilyRecord&, const FontFamilyRecord&) = default;
};

// A tint of a swatch, listed among the swatches.
struct TintRecord {
  UID base = kInvalidUID;  // the swatch it tints
  double percent = 100;
  friend bool operator==(const TintRecord&, const TintRecord&) = default;
};

struct LinkResourceRecord {
  std::u16string uri;
  friend bool operator==(const LinkResourceRecord&, const LinkResourceRecord&) = default;
};

struct FileLinkRecord {
  UID resource = kInvalidUID;
  bool linked = true;
  // The link's own numbers (operations 4, 5 and 10), handed back to the relink.
  std::uint32_t object = 0;
  std::uint32_t link_class = 0;
  std::uint32_t link_kind = 0;
  friend bool operator==(const FileLinkRecord&, const FileLinkRecord&) = default;
};

// Notes: a note is anchored in text (an owned item of class kClass_Note on
// U+FEFF) and holds its own text.
struct NoteRecord {
  CompactText text;
  std::u16string author;
  std::int64_t created = 0;   // seconds since 1970-01-01 UTC; 0: not set
  std::int64_t modified = 0;
  friend bool operator==(const NoteRecord&, const NoteRecord&) = default;
};

// A record held apart from its object, so that an object holds one pointer
// for a large kind instead of room for the largest kind. Copied, compared and assigned like the record it holds, and
// assignment writes into the held record, so a pointer to it stays valid as
// a pointer to the record in place would. A moved-from box holds nothing and
// reads as the empty record; writing through it makes one.
template <class R>
class RecordBox {
 public:
  RecordBox() : m_Record(std::make_unique<R>()) {}
  RecordBox(const R& record) : m_Record(std::make_unique<R>(record)) {}             // NOLINT: as the record
  RecordBox(R&& record) : m_Record(std::make_unique<R>(std::move(record))) {}       // NOLINT: as the record
  RecordBox(const RecordBox& other) : m_Record(std::make_unique<R>(other.Get())) {}
  RecordBox(RecordBox&& other) noexcept = default;
  RecordBox& operator=(const RecordBox& other) {
    if (this != &other) Edit() = other.Get();
    return *this;
  }
  RecordBox& operator=(RecordBox&& other) noexcept(std::is_nothrow_move_assignable_v<R>) {
    if (this == &other) return *this;
    if (!m_Record) {
      m_Record = std::move(other.m_Record);
    } else if (other.m_Record) {
      *m_Record = std::move(*other.m_Record);
    } else {
      *m_Record = R{};
    }
    return *this;
  }
  RecordBox& operator=(const R& record) {
    Edit() = record;
    return *this;
  }
  RecordBox& operator=(R&& record) {
    Edit() = std::move(record);
    return *this;
  }

  const R& Get() const { return m_Record ? *m_Record : Empty(); }
  R& Edit() {
    if (!m_Record) m_Record = std::make_unique<R>();
    return *m_Record;
  }

  friend bool operator==(const RecordBox& a, const RecordBox& b) { return a.Get() == b.Get(); }

 private:
  static const R& Empty() {
    static const R kEmpty{};
    return kEmpty;
  }
  std::unique_ptr<R> m_Record;
};

// The one decision on which kinds are boxed: those larger than this (the
// document, stories, styles, pages, frames, spreads, ...). Footnotes, index
// marks, hyperlinks and variable instances fit; an object is then a fifth of
// the size the largest kind would make it.
inline constexpr std::size_t kInlineRecordBytes = 64;
template <class R>
inline constexpr bool kRecordBoxed = sizeof(R) > kInlineRecordBytes;
// How an object holds a record of kind R.
template <class R>
using HeldRecord = std::conditional_t<kRecordBoxed<R>, RecordBox<R>, R>;

template <class H>
struct UnboxedRecord {
  using type = H;
};
template <class R>
struct UnboxedRecord<RecordBox<R>> {
  using type = R;
};

// Read and written through RecordIf, HoldsRecord and VisitRecord (never
// std::get on the variant: its alternatives are the held forms).
using ObjectRecord =
    std::variant<HeldRecord<PlainObjectRecord>, HeldRecord<DocumentRecord>, HeldRecord<StoryRecord>,
                 HeldRecord<ParagraphStyleRecord>, HeldRecord<CharacterStyleRecord>, HeldRecord<StyleGroupRecord>,
                 HeldRecord<SwatchRecord>, HeldRecord<ConditionRecord>, HeldRecord<HyperlinkSourceRecord>,
                 HeldRecord<HyperlinkDestinationRecord>, HeldRecord<DestinationMarkerRecord>,
                 HeldRecord<BookmarkRecord>, HeldRecord<XMLElementRecord>, HeldRecord<FootnoteRecord>,
                 HeldRecord<EndnoteReferenceRecord>, HeldRecord<TableRecord>, HeldRecord<TableAnchorRecord>,
                 HeldRecord<TextVariableRecord>, HeldRecord<VariableInstanceRecord>, HeldRecord<IndexRecord>,
                 HeldRecord<IndexMarkRecord>, HeldRecord<InlineObjectRecord>, HeldRecord<LayerRecord>,
                 HeldRecord<SpreadRecord>, HeldRecord<LayoutPageRecord>, HeldRecord<FrameRecord>,
                 // languages, fonts, tints, links to files
                 HeldRecord<LanguageRecord>, HeldRecord<FontFamilyRecord>, HeldRecord<TintRecord>,
                 HeldRecord<LinkResourceRecord>, HeldRecord<FileLinkRecord>,
                 // notes
                 HeldRecord<NoteRecord>>;

// The record kind of alternative I.
template <std::size_t I>
using RecordKindAt = typename UnboxedRecord<std::variant_alternative_t<I, ObjectRecord>>::type;
inline constexpr std::size_t kRecordKinds = std::variant_size_v<ObjectRecord>;

// The record of kind R, or null when the record is of another kind (or
// `record` is null), as std::get_if.
template <class R>
const R* RecordIf(const ObjectRecord* record) {
  const auto* held = record ? std::get_if<HeldRecord<R>>(record) : nullptr;
  if constexpr (kRecordBoxed<R>) {
    return held ? &held->Get() : nullptr;
  } else {
    return held;
  }
}
template <class R>
R* RecordIf(ObjectRecord* record) {
  auto* held = record ? std::get_if<HeldRecord<R>>(record) : nullptr;
  if constexpr (kRecordBoxed<R>) {
    return held ? &held->Edit() : nullptr;
  } else {
    return held;
  }
}
template <class R>
bool HoldsRecord(const ObjectRecord& record) {
  return std::holds_alternative<HeldRecord<R>>(record);
}

// f(record) with the record as its own kind (const R&, or R& when `record`
// is not const), as std::visit.
template <class F>
decltype(auto) VisitRecord(F&& f, const ObjectRecord& record) {
  return std::visit(
      [&](const auto& held) -> decltype(auto) {
        using H = std::remove_cvref_t<decltype(held)>;
        if constexpr (std::is_same_v<H, typename UnboxedRecord<H>::type>) {
          return f(held);
        } else {
          return f(held.Get());
        }
      },
      record);
}
template <class F>
decltype(auto) VisitRecord(F&& f, ObjectRecord& record) {
  return std::visit(
      [&](auto& held) -> decltype(auto) {
        using H = std::remove_cvref_t<decltype(held)>;
        if constexpr (std::is_same_v<H, typename UnboxedRecord<H>::type>) {
          return f(held);
        } else {
          return f(held.Edit());
        }
      },
      record);
}

// The interfaces an object does not answer, in order: nearly always none,
// so one pointer, null when empty.
class InterfaceSet {
 public:
  InterfaceSet() = default;
  InterfaceSet(const InterfaceSet& other)
      : m_Items(other.m_Items ? std::make_unique<std::vector<PMIID>>(*other.m_Items) : nullptr) {}
  InterfaceSet(InterfaceSet&&) noexcept = default;
  InterfaceSet& operator=(const InterfaceSet& other) {
    if (this != &other) *this = InterfaceSet(other);
    return *this;
  }
  InterfaceSet& operator=(InterfaceSet&&) noexcept = default;

  bool empty() const { return !m_Items; }
  std::size_t size() const { return m_Items ? m_Items->size() : 0; }
  const PMIID* begin() const { return m_Items ? m_Items->data() : nullptr; }
  const PMIID* end() const { return m_Items ? m_Items->data() + m_Items->size() : nullptr; }
  bool contains(PMIID iid) const { return m_Items && std::binary_search(m_Items->begin(), m_Items->end(), iid); }
  std::size_t count(PMIID iid) const { return contains(iid) ? 1 : 0; }
  // False when it was in already.
  bool insert(PMIID iid) {
    if (!m_Items) m_Items = std::make_unique<std::vector<PMIID>>();
    const auto at = std::lower_bound(m_Items->begin(), m_Items->end(), iid);
    if (at != m_Items->end() && *at == iid) return false;
    m_Items->insert(at, iid);
    return true;
  }
  std::size_t erase(PMIID iid) {
    if (!m_Items) return 0;
    const auto at = std::lower_bound(m_Items->begin(), m_Items->end(), iid);
    if (at == m_Items->end() || *at != iid) return 0;
    m_Items->erase(at);
    if (m_Items->empty()) m_Items.reset();
    return 1;
  }
  void clear() { m_Items.reset(); }

  friend bool operator==(const InterfaceSet& a, const InterfaceSet& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::unique_ptr<std::vector<PMIID>> m_Items;  // sorted, not empty
};

struct ObjectData {
  ClassID class_id;
  InterfaceSet switched_off;  // interfaces this object does not answer
  ObjectRecord record;
  friend bool operator==(const ObjectData&, const ObjectData&) = default;
};

// The object's record of kind R, or null (also for a null object).
template <class R>
const R* RecordIf(const ObjectData* object) {
  return object ? RecordIf<R>(&object->record) : nullptr;
}
template <class R>
R* RecordIf(ObjectData* object) {
  return object ? RecordIf<R>(&object->record) : nullptr;
}

struct DocumentData;

// The hyperlink sources and XML elements that hold ranges in each story, so
// that a text edit moves them without a walk over every object. A cache of
// the data, not part of it: a copy starts empty and equality ignores it.
// It is rebuilt when the object set changes (objects' count or next_uid
// differ from the build); an object it lists is checked on every use, so one
// that went or now points elsewhere is passed over. Changing which story an
// existing source or element points into, or replacing an object's record
// with one, keeps the count: call Forget() after such a change.
class TextRangeHolders {
 public:
  TextRangeHolders() = default;
  TextRangeHolders(const TextRangeHolders&) {}
  TextRangeHolders& operator=(const TextRangeHolders&) {
    Forget();
    return *this;
  }
  friend bool operator==(const TextRangeHolders&, const TextRangeHolders&) { return true; }

  // The objects that may hold ranges in `story`, in UID order.
  const std::vector<UID>& Of(const DocumentData& data, UID story);
  void Forget() { m_Built = false; }

 private:
  bool m_Built = false;
  std::size_t m_Count = 0;
  UID m_NextUid = 0;
  std::map<UID, std::vector<UID>> m_ByStory;
};

struct DocumentData {
  UID root = kInvalidUID;  // the document boss
  UID next_uid = 1;
  ObjectTable<ObjectData> objects;
  TextRangeHolders holders;

  // A new object with the next UID.
  UID Add(ClassID cls, ObjectRecord record);
  const ObjectData* Find(UID uid) const { return uid == kInvalidUID ? nullptr : objects.Find(uid); }
  ObjectData* Find(UID uid) { return uid == kInvalidUID ? nullptr : objects.Find(uid); }
  template <class R>
  const R* Get(UID uid) const {
    return RecordIf<R>(Find(uid));
  }
  template <class R>
  R* Get(UID uid) {
    return RecordIf<R>(Find(uid));
  }
  const DocumentRecord* Root() const { return Get<DocumentRecord>(root); }
  DocumentRecord* Root() { return Get<DocumentRecord>(root); }

  friend bool operator==(const DocumentData&, const DocumentData&) = default;
};

}  // namespace host
