#pragma once
// Positions in a story's text: its segments (the story's own text, each
// thread, any gap between them), paragraphs, style runs, runs of equal
// drawing style and the runs of the text interface. Every function takes
// any index and answers sanely outside the text.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "host/document/document_data.h"

namespace host {

struct TextSpan {
  TextIndex start = 0;
  TextIndex end = 0;  // half open
};

// Where a story's style runs start, where its paragraph marks stand and
// where the applied conditions change, taken in one pass over the story so
// that a look-up is a binary search: a walk over every run stays linear.
// It describes the record as it was when built (views keep one per document
// generation, Document::Derived).
class Document;

class StoryTextIndex {
 public:
  // `conditions`: the document's condition list; conditions outside it are
  // not applied (as utility 0x20703 reports them).
  explicit StoryTextIndex(const StoryRecord& story, const std::vector<UID>& conditions = {});

  // The index of `story` after an edit that took the units [at, at + removed)
  // out of the text `before` describes and put `inserted` units, now at
  // [at, at + inserted), in their place. Only the inserted units are looked
  // at; the paragraph marks outside them are moved. Runs and conditions are
  // taken from the record again (they are short beside the text). When the
  // sizes do not add up, the index is made from the record as the
  // constructor does.
  static StoryTextIndex Spliced(const StoryTextIndex& before, const StoryRecord& story,
                                const std::vector<UID>& conditions, TextIndex at, std::int32_t removed,
                                std::int32_t inserted);

  // What an edit that keeps the index in step uses (text_edit.cpp): true
  // when the index describes `story` as it stands and every run of both
  // strands holds text (the edits then find and change runs by their starts).
  bool FollowsEdits(const StoryRecord& story) const;
  // Makes this (an empty index) the index an edit keeps in step: `kept`'s
  // runs, marks and size (the conditions are indexed again when the edit is
  // done, RefreshConditions). Taken over when `kept` is the only holder
  // (kept is then reset), else copied.
  void ForEdit(std::shared_ptr<const StoryTextIndex>& kept);
  // An empty index, for StoryTextEdit alone (the key is its to name).
  class EditKey {
    friend class StoryTextEdit;
    EditKey() = default;
  };
  explicit StoryTextIndex(EditKey) {}
  // `runs` (the paragraph strand's or the character strand's, as `paragraph`
  // says) and this index together: run i grows by n units (the last when i
  // is past the end; a first run of n units when there is none).
  void GrowRun(std::vector<StyleRunData>& runs, bool paragraph, std::size_t i, std::int32_t n);
  // The units [at, at + n) leave the runs; runs left without text go.
  void DeleteFromRuns(std::vector<StyleRunData>& runs, bool paragraph, TextIndex at, std::int32_t n);
  // The text got `units` at `at`.
  void TextInserted(std::u16string_view units, TextIndex at);
  // n units at `at` left the text.
  void TextDeleted(TextIndex at, std::int32_t n);
  void RefreshConditions(const StoryRecord& story, const std::vector<UID>& conditions);

  // The run holding unit `at` and where it starts; the number of runs when none.
  std::size_t ParagraphRunAt(TextIndex at, TextIndex* runStart = nullptr) const;
  std::size_t CharacterRunAt(TextIndex at, TextIndex* runStart = nullptr) const;
  // The first paragraph mark at or after `at`, and the last one before it;
  // -1 when there is none.
  TextIndex NextReturn(TextIndex at) const;
  TextIndex PreviousReturn(TextIndex at) const;
  // Both, found by one search: the last mark before `at` and the first at or after it.
  void ReturnsAround(TextIndex at, TextIndex& before, TextIndex& next) const;
  // The first index after `at` where the set of applied conditions differs
  // from the set at `at`; the end of the text when it never does.
  TextIndex NextConditionChange(TextIndex at) const;
  // The listed conditions applied anywhere in [start, end) of the text, each
  // once, in list order. False (out empty) when the index cannot tell: an
  // empty or outside range, condition runs outside the text, or runs nested
  // too deeply to keep every piece's set; the caller then scans the runs.
  bool AppliedConditions(TextIndex start, TextIndex end, std::vector<UID>& out) const;

  // The document generation at which the document last took this index
  // into its keeping, made or kept in step by an edit (0: never). While it
  // equals the generation the document is at, this is the index it keeps.
  std::uint64_t KeptAt() const { return m_KeptAt; }

 private:
  // The run the last look-up found. Readers mostly walk forward, so that run
  // or the next one usually holds the next index asked for; a look-up checks
  // them before searching. Relaxed atomic: an index is shared read-only.
  class RunHint {
   public:
    RunHint() = default;
    RunHint(const RunHint& other) : m_Run(other.Get()) {}
    RunHint& operator=(const RunHint& other) {
      Set(other.Get());
      return *this;
    }
    std::size_t Get() const { return m_Run.load(std::memory_order_relaxed); }
    void Set(std::size_t run) const { m_Run.store(run, std::memory_order_relaxed); }

   private:
    mutable std::atomic<std::size_t> m_Run{0};
  };
  struct Runs {
    std::vector<TextIndex> starts;  // one per run, then the end of the last
    bool ordered = true;            // false: a negative length, looked up by a scan
    bool positive = true;           // every run holds text
    RunHint hint;                   // a guess, always checked
  };
  friend class StoryTextEdit;
  friend std::shared_ptr<const StoryTextIndex> StoryIndexOf(Document& doc, UID story);
  StoryTextIndex() = default;
  static Runs IndexRuns(const std::vector<StyleRunData>& runs);
  void IndexReturns(const CompactText& text, std::size_t from, std::size_t to);
  void IndexReturnsIn(std::string_view text, std::size_t from, std::size_t to);
  void IndexReturnsIn(std::u16string_view text, std::size_t from, std::size_t to);
  static std::size_t RunAt(const Runs& runs, TextIndex at, TextIndex* runStart);
  void IndexConditions(const StoryRecord& story, const std::vector<UID>& conditions);

  TextIndex m_Size = 0;
  // Mutable only so that ForEdit can take them from an index nobody else holds.
  mutable Runs m_Paragraph;
  mutable Runs m_Character;
  mutable std::vector<TextIndex> m_Returns;  // ascending
  std::vector<TextIndex> m_ConditionChanges;  // ascending; the pieces lie between them
  std::vector<UID> m_Conditions;              // the document's list
  std::vector<std::vector<std::uint32_t>> m_PieceConditions;  // per piece, list positions ascending
  bool m_ConditionsKnown = true;
  std::uint64_t m_KeptAt = 0;
};

class Document;

// The index of a story of an open document, kept until the document's next
// edit; null when `story` names no story.
std::shared_ptr<const StoryTextIndex> StoryIndexOf(Document& doc, UID story);

// A view's hold on its story's index: while the document is not edited
// (its generation stays) the index the document keeps is handed out again
// without looking it up. The document keeps it until its next edit, so it
// is held weakly.
class KeptStoryIndex {
 public:
  // StoryIndexOf(doc, story).
  std::shared_ptr<const StoryTextIndex> Get(Document& doc, UID story) const;

 private:
  mutable const Document* m_Document = nullptr;
  mutable UID m_Story = kInvalidUID;
  mutable std::uint64_t m_Generation = 0;
  mutable std::weak_ptr<const StoryTextIndex> m_Index;
};

// An edit of a story's text that keeps the story's index across it: the
// text commands make one around their edit, so the next look-up does not
// index the whole story again. Made just before the edit (it takes the
// document's edit, which drops every other derived entry); Done() tells
// where the text changed. The document's index of the story, when it kept
// one that nobody else holds, is kept in step in place; one another holds
// is copied and the copy kept in step; one that cannot follow is spliced
// (else it is made on first use, as always). An edit that does not reach
// Done() leaves no index behind.
class StoryTextEdit {
 public:
  StoryTextEdit(Document& doc, UID story);
  ~StoryTextEdit();
  StoryTextEdit(const StoryTextEdit&) = delete;
  StoryTextEdit& operator=(const StoryTextEdit&) = delete;

  DocumentData& Data() { return m_Data; }
  // The kept index for the edit to keep in step (text_edit.h's forms that
  // take one), asked for just before the edit; null when there is none to
  // keep or it cannot follow (the edit then runs without one and the index
  // is spliced as below).
  StoryTextIndex* Index();
  // After a successful edit: [at, at + removed) of the old text became
  // [at, at + inserted).
  void Done(TextIndex at, std::int32_t removed, std::int32_t inserted);

 private:
  Document& m_Doc;
  UID m_Story;
  std::shared_ptr<const StoryTextIndex> m_Kept;  // the index as it was, held by another reader too
  StoryTextIndex* m_Own = nullptr;               // the document's own, kept in its place
  std::optional<StoryTextIndex> m_Copy;          // m_Kept's copy the edit keeps in step
  StoryTextIndex* m_Index = nullptr;             // what Index() gave: m_Own, m_Copy or null
  bool m_IndexAsked = false;                     // Index() was called
  bool m_Finished = false;                       // m_Own describes the edited story
  DocumentData& m_Data;
};

// The run holding unit `at` and where it starts; runs.size() when none. A
// scan; StoryTextIndex answers the same in logarithmic time.
std::size_t RunIndexAt(const std::vector<StyleRunData>& runs, TextIndex at, TextIndex* runStart = nullptr);
// The segment holding unit `at`: the own text, a thread, or a gap; empty outside the text.
TextSpan SegmentAt(const StoryRecord& story, TextIndex at);
// The paragraph holding unit `at`: up to and with the next U+000D, within its segment.
TextSpan ParagraphAt(const StoryRecord& story, const StoryTextIndex& index, TextIndex at);
// The run of equal drawing style from `at`: it ends at the next end of a
// paragraph-style run, a character-style run or a segment.
TextSpan StyleRunAt(const StoryRecord& story, const StoryTextIndex& index, TextIndex at);

// The ranges of the nested-style rules of the paragraph starting at
// `paragraphStart` (utility 0x240): the rules in force at its start with
// their lengths, one range after another from the start, each the units its
// rule styles, a rule without a length to the paragraph's end, cut at it.
// Null when no paragraph starts there or a length is negative.
struct NestedStyleRange {
  std::int32_t length = 0;
  UID style = kInvalidUID;
};
std::optional<std::vector<NestedStyleRange>> NestedStyleRanges(const DocumentData& data, const StoryRecord& story,
                                                               const StoryTextIndex& index,
                                                               TextIndex paragraphStart);

// The run of the text interface (0x233) from `at`: the run of equal drawing
// style, also ended where the applied conditions change and where a nested
// style's range ends, as the host's runs end at any change of what is applied.
TextSpan TextRunAt(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index, TextIndex at);
// The same, with the nested styles of the paragraph asked about last kept in
// `memo`: the runs of one paragraph are then ended without resolving its
// nested styles again. The memo points into `data`: it holds only while the
// data is unchanged and the story the same (reset it otherwise). When the
// runs at the paragraph's start set no values of their own, what resolves
// there comes from their two styles alone: the memo then also holds for
// another paragraph starting with the same two styles, and across edits that
// write no style (Document::PlainEditGeneration) once `paragraph` is set to -1.
struct NestedStylesMemo {
  TextIndex paragraph = -1;                          // its start; -1: nothing kept
  const std::vector<UID>* styles = nullptr;          // resolved there
  const std::vector<std::int32_t>* lengths = nullptr;  // resolved there when styles is not empty
  bool fromStyles = false;                           // resolved from these two styles alone
  UID characterStyle = kInvalidUID;
  UID paragraphStyle = kInvalidUID;
};
TextSpan TextRunAt(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index, TextIndex at,
                   NestedStylesMemo& memo);

// One-off forms that index the story first (linear each; for single look-ups and tests).
TextSpan ParagraphAt(const StoryRecord& story, TextIndex at);
TextSpan StyleRunAt(const StoryRecord& story, TextIndex at);

}  // namespace host
