// Hyperlink sources, destinations and destination markers, and the
// hyperlink utility (0x1351F).
#include <algorithm>
#include <string>
#include <cstddef>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/hyperlinks.h"
#include "host/session/document_command.h"
#include "host/text/text_model.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// The list positions of each story's sources that hold a range, in list
// order: one pass over the document's list, kept like the pieces.
struct SourcesByStory {
  explicit SourcesByStory(const DocumentData& data) {
    const DocumentRecord* root = data.Root();
    if (!root) return;
    for (std::size_t i = 0; i < root->hyperlink_sources.size(); ++i) {
      const auto* s = data.Get<HyperlinkSourceRecord>(root->hyperlink_sources[i]);
      // Empty ranges are left out because no index can lie in them. The position is stored rather
      // than the UID, since list order decides which of two overlapping sources wins.
      if (s && s->start < s->end) positions[s->story].push_back(i);
    }
  }
  const std::vector<std::size_t>& Of(UID story) const {
    // A shared empty vector lets a story without sources still return a reference. Other
    // references point into the map and last only as long as this object.
    static const std::vector<std::size_t> kNone;
    const auto it = positions.find(story);
    return it == positions.end() ? kNone : it->second;
  }
  std::unordered_map<UID, std::vector<std::size_t>> positions;
};

// Where the hyperlink sources of one story lie: the boundaries of its
// sources and, for each piece between two neighbouring boundaries, the first
// source of the document's list that covers it; built once per document
// generation so that a look-up per text unit is a binary search.
class SourcePieces {
 public:
  // The largest size_t value, which cannot be a position in the list.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // `positions`: the list positions of the story's sources (SourcesByStory).
  SourcePieces(const DocumentData& data, const std::vector<std::size_t>& positions) {
    const DocumentRecord* root = data.Root();
    if (!root) return;
    struct Range {
      std::size_t position;
      TextIndex start, end;
    };
    std::vector<Range> ranges;
    for (std::size_t i : positions) {
      // Not tested for null: the positions must come from a SourcesByStory built on the same data,
      // which kept only sources whose record exists.
      const auto* s = data.Get<HyperlinkSourceRecord>(root->hyperlink_sources[i]);
      ranges.push_back({i, s->start, s->end});
    }
    for (const Range& r : ranges) {
      m_Bounds.push_back(r.start);
      m_Bounds.push_back(r.end);
    }
    std::sort(m_Bounds.begin(), m_Bounds.end());
    // Shared boundaries must appear once, or there would be pieces of zero length. Sources [0, 10)
    // and [5, 15) give the bounds 0, 5, 10, 15 and so three pieces.
    m_Bounds.erase(std::unique(m_Bounds.begin(), m_Bounds.end()), m_Bounds.end());
    // Also guards the subtraction below, which would wrap around for an empty list.
    if (m_Bounds.size() < 2) return;
    m_First.assign(m_Bounds.size() - 1, kNone);
    // In list order, each source fills the pieces it covers that no earlier
    // one did; `next` skips the filled ones, so every piece is filled once.
    std::vector<std::size_t> next(m_First.size() + 1);
    // An entry that points to itself is a piece still unfilled. The extra last entry stands for
    // the end: it is never filled, so a search past the last piece stops there.
    std::iota(next.begin(), next.end(), std::size_t{0});
    // Follows the links to the first unfilled piece at or after k, then points every entry on the
    // way straight at it, so that later searches over long filled stretches stay short.
    auto find = [&](std::size_t k) {
      std::size_t top = k;
      while (next[top] != top) top = next[top];
      while (next[k] != top) k = std::exchange(next[k], top);
      return top;
    };
    // Every start and end is itself a boundary, so the search lands on it exactly and its index is
    // the number of the piece that begins there.
    auto piece = [&](TextIndex at) {
      return static_cast<std::size_t>(std::lower_bound(m_Bounds.begin(), m_Bounds.end(), at) - m_Bounds.begin());
    };
    // With the two sources above at list positions 0 and 1, the first fills pieces 0 and 1. The
    // second begins at piece 1, is sent on to piece 2 and fills only that, so m_First becomes 0,
    // 0, 1.
    for (const Range& r : ranges) {
      const std::size_t end = piece(r.end);
      for (std::size_t k = find(piece(r.start)); k < end; k = find(k)) {
        m_First[k] = r.position;
        next[k] = k + 1;
      }
    }
  }

  // The list position of the first source covering `index`; kNone when none does.
  std::size_t FirstAt(TextIndex index) const {
    // Finds the first boundary beyond the index; the piece begins one before it. For bounds 0, 5,
    // 10, 15, index 5 falls in piece 1 and index 10 in piece 2, since a piece excludes its end.
    const auto it = std::upper_bound(m_Bounds.begin(), m_Bounds.end(), index);
    if (it == m_Bounds.begin()) return kNone;
    const auto k = static_cast<std::size_t>(it - m_Bounds.begin() - 1);
    // At or after the last boundary k equals the piece count, as index 15 does above, and no
    // source covers it. A gap between sources holds kNone itself.
    return k < m_First.size() ? m_First[k] : kNone;
  }

 private:
  std::vector<TextIndex> m_Bounds;
  std::vector<std::size_t> m_First;
};

class HyperlinkSourceView final : public View<IHyperlinkSource, ObjectBoss> {
 public:
  using View::View;
  UID GetUID() const override { return Owner().GetUID(); }
};

std::string Quoted(const std::u16string& text) { return "\"" + win::Utf16ToUtf8(text) + "\""; }

class HyperlinkSourceNameView final : public View<IHyperlinkSourceName, ObjectBoss> {
 public:
  using View::View;
  // Only the UID and a copy of the text go into the command; the record is looked up afresh in the
  // data each step is given. The check makes sure it exists before the change dereferences it.
  ErrorCode SetName(const PMString& name) override {
    const UID uid = Owner().GetUID();
    const std::u16string text = name.GetUTF16();
    return RunDocumentCommand(
        Owner().Doc(), kClass_RenameHyperlinkCmd, "RenameHyperlink",
        "rename hyperlink " + std::to_string(uid) + " to " + Quoted(text),
        [uid](const DocumentData& d) { return d.Get<HyperlinkSourceRecord>(uid) ? kSuccess : kFailure; },
        [uid, text](DocumentData& d) { d.Get<HyperlinkSourceRecord>(uid)->name = text; });
  }
  void GetName(PMString& name) const override {
    const auto* s = Owner().Record<HyperlinkSourceRecord>();
    name = s ? PMString(s->name) : PMString();
  }
  // A linear search of the list that IHyperlinkList numbers, so the result can be passed to
  // GetNthUID or SwapPositions as it stands.
  std::int32_t GetPosition() const override {
    const DocumentRecord* d = Owner().Doc().Data().Root();
    if (!d) return -1;
    const auto it = std::find(d->hyperlink_sources.begin(), d->hyperlink_sources.end(), Owner().GetUID());
    return it == d->hyperlink_sources.end() ? -1 : static_cast<std::int32_t>(it - d->hyperlink_sources.begin());
  }
  void GetDestination(HyperlinkDestinationValue& value) const override {
    // Reset first so that the reserved words, and the whole value when there is no source record,
    // read as zero.
    value = {};
    if (const auto* s = Owner().Record<HyperlinkSourceRecord>()) {
      value.number = s->destination_number;
      value.destination = s->destination;
    }
  }
};

class HyperlinkDestNumberView final : public View<IHyperlinkDestNumber, ObjectBoss> {
 public:
  using View::View;
  std::uint32_t GetDestNumber() const override {
    const auto* s = Owner().Record<HyperlinkSourceRecord>();
    return s ? s->destination_number : 0;
  }
  // Changes the number and the range but leaves the destination UID and the story as they were. A
  // length of 0 is accepted; such a source is then not found by QuerySourceAt, because
  // SourcesByStory skips empty ranges.
  ErrorCode SetSourceData(std::uint32_t number, std::int32_t length, TextIndex position) override {
    const UID uid = Owner().GetUID();
    return RunDocumentCommand(
        Owner().Doc(), kClass_SetCrossReferenceSourceCmd, "SetCrossReferenceSource",
        "set source " + std::to_string(uid) + " to number " + std::to_string(number) + " over " +
            std::to_string(length) + " units at " + std::to_string(position),
        [uid, length, position](const DocumentData& d) {
          const auto* s = d.Get<HyperlinkSourceRecord>(uid);
          const auto* story = s ? d.Get<StoryRecord>(s->story) : nullptr;
          if (!story || position < 0 || length < 0) return kFailure;
          // Added in 64 bits so that a large position and length cannot wrap around and pass. In a
          // story of 12 units, position 8 with length 4 is accepted and position 9 with length 4
          // is refused.
          return static_cast<std::int64_t>(position) + length <= static_cast<std::int64_t>(story->text.size())
                     ? kSuccess
                     : kFailure;
        },
        [uid, number, length, position](DocumentData& d) {
          auto* s = d.Get<HyperlinkSourceRecord>(uid);
          s->destination_number = number;
          s->start = position;
          s->end = position + length;
        });
  }
};

class HyperlinkListView final : public View<IHyperlinkList, ObjectBoss> {
 public:
  using View::View;
  std::int32_t GetCount() const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    return d ? static_cast<std::int32_t>(d->hyperlink_sources.size()) : 0;
  }
  UID GetNthUID(std::int32_t n) const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    // The sign is tested before the cast below, which would turn a negative n into a huge index.
    if (!d || n < 0 || n >= GetCount()) return kInvalidUID;
    return d->hyperlink_sources[static_cast<std::size_t>(n)];
  }
  // The order matters beyond display: where sources overlap, QuerySourceAt prefers the earlier
  // one, so an exchange can change its answer.
  ErrorCode SwapPositions(std::int32_t a, std::int32_t b) override {
    const UID owner = Owner().GetUID();
    return RunDocumentCommand(
        Owner().Doc(), kClass_SwapHyperlinkPositionsCmd, "SwapHyperlinkPositions",
        "exchange hyperlinks at positions " + std::to_string(a) + " and " + std::to_string(b),
        [owner, a, b](const DocumentData& d) {
          const auto* r = d.Get<DocumentRecord>(owner);
          const auto n = r ? static_cast<std::int64_t>(r->hyperlink_sources.size()) : 0;
          // Equal positions pass and leave the list as it was. Without a record n is 0 and the
          // command is refused.
          return r && a >= 0 && b >= 0 && a < n && b < n ? kSuccess : kFailure;
        },
        [owner, a, b](DocumentData& d) {
          auto& list = d.Get<DocumentRecord>(owner)->hyperlink_sources;
          std::swap(list[static_cast<std::size_t>(a)], list[static_cast<std::size_t>(b)]);
        });
  }
};

// The condition given when ICrossReferenceSource is registered, so that plain hyperlinks do not
// offer it. It receives a general Boss, hence the cast; one that is not an ObjectBoss gives false.
bool IsCrossReferenceSource(Boss& boss) {
  const auto* o = dynamic_cast<ObjectBoss*>(&boss);
  const auto* s = o ? o->Record<HyperlinkSourceRecord>() : nullptr;
  return s && s->cross_reference;
}

class SourceTextRangeView final : public View<ISourceTextRange, ObjectBoss> {
 public:
  using View::View;
  ITextModel* QueryTextModel() const override {
    const auto* s = Owner().Record<HyperlinkSourceRecord>();
    if (!s) return nullptr;
    return InterfacePtr<ITextModel>(Owner().GetDataBase(), s->story, kIID_TextModel).forget();
  }
  TextIndex GetStart() const override {
    const auto* s = Owner().Record<HyperlinkSourceRecord>();
    return s ? s->start : 0;
  }
  TextIndex GetEnd() const override {
    const auto* s = Owner().Record<HyperlinkSourceRecord>();
    return s ? s->end : 0;
  }
};

class CrossReferenceSourceView final : public View<ICrossReferenceSource, ObjectBoss> {
 public:
  using View::View;
  ISourceTextRange* QueryRange() const override {
    // The range is another interface of the same source object, so this depends on
    // SourceTextRangeView being registered for the same class.
    return InterfacePtr<ISourceTextRange>(this, kIID_SourceTextRange).forget();
  }
};

// Has no operations of its own; it serves as a handle through which GetFormatPrefix reaches the
// document.
class CrossReferenceFormatView final : public View<ICrossReferenceFormat, ObjectBoss> {
 public:
  using View::View;
};

class CrossReferenceFormatUtilsView final : public View<ICrossReferenceFormatUtils> {
 public:
  using View::View;
  PMString GetFormatPrefix(const ICrossReferenceFormat* format) const override {
    IDataBase* db = ::GetDataBase(format);
    // The prefix is stored once on the document's root record, so the format object only leads to
    // the database.
    const DocumentRecord* d = db ? db->GetDocument().Data().Root() : nullptr;
    return d ? PMString(d->cross_reference_prefix) : PMString();
  }
};

class HyperlinkEditUtilsView final : public View<IHyperlinkEditUtils> {
 public:
  using View::View;
  ErrorCode SwapDestinations(const UIDRef& a, const UIDRef& b) const override {
    // Both UIDs are looked up in the data of a's document, so a reference from another database
    // could hit the wrong object.
    if (!a.IsSet() || !b.IsSet() || a.GetDataBase() != b.GetDataBase()) return kFailure;
    const UID ua = a.GetUID();
    const UID ub = b.GetUID();
    return RunDocumentCommand(
        a.GetDataBase()->GetDocument(), kClass_SwapHyperlinkDestinationsCmd, "SwapHyperlinkDestinations",
        "exchange the destinations of hyperlinks " + std::to_string(ua) + " and " + std::to_string(ub),
        [ua, ub](const DocumentData& d) {
          return d.Get<HyperlinkSourceRecord>(ua) && d.Get<HyperlinkSourceRecord>(ub) ? kSuccess : kFailure;
        },
        [ua, ub](DocumentData& d) {
          auto* x = d.Get<HyperlinkSourceRecord>(ua);
          auto* y = d.Get<HyperlinkSourceRecord>(ub);
          // The UID and the number move together so that each number stays with its destination.
          // Names and text ranges stay with their sources.
          std::swap(x->destination, y->destination);
          std::swap(x->destination_number, y->destination_number);
        });
  }
};

class HyperlinkDestinationView final : public View<IHyperlinkDestination, ObjectBoss> {
 public:
  using View::View;
  void GetName(PMString& name) const override {
    const auto* d = Owner().Record<HyperlinkDestinationRecord>();
    name = d ? PMString(d->name) : PMString();
  }
  // Sources refer to a destination by UID, so a rename has nothing to update in them.
  ErrorCode SetName(const PMString& name) override {
    const UID uid = Owner().GetUID();
    const std::u16string text = name.GetUTF16();
    return RunDocumentCommand(
        Owner().Doc(), kClass_RenameDestinationCmd, "RenameDestination",
        "rename destination " + std::to_string(uid) + " to " + Quoted(text),
        [uid](const DocumentData& d) { return d.Get<HyperlinkDestinationRecord>(uid) ? kSuccess : kFailure; },
        [uid, text](DocumentData& d) { d.Get<HyperlinkDestinationRecord>(uid)->name = text; });
  }
  void GetTypeName(PMString& name) const override {
    const auto* d = Owner().Record<HyperlinkDestinationRecord>();
    name = d ? PMString(d->type_name) : PMString();
  }
};

class DestinationMarkerView final : public View<IDestinationMarker, ObjectBoss> {
 public:
  using View::View;
  void GetDestinationUID(std::uint32_t& uid) const override {
    const auto* m = Owner().Record<DestinationMarkerRecord>();
    // The output is written in every case, so a caller never reads a stale UID.
    uid = m ? m->destination : kInvalidUID;
  }
};

class HyperlinkUtilsView final : public View<IHyperlinkUtils> {
 public:
  using View::View;
  // A null database, a UID that is no source and a plain hyperlink all give 0.
  std::int32_t IsCrossReference(IDataBase* db, UID uid) const override {
    if (!db) return 0;
    const auto* s = db->GetDocument().Data().Get<HyperlinkSourceRecord>(uid);
    return s && s->cross_reference ? 1 : 0;
  }

  IHyperlinkSource* QuerySourceAt(const ITextModel* model, TextIndex index, TextIndex* start,
                                  TextIndex* end) const override {
    const UIDRef story = GetUIDRef(model);
    if (!story.IsSet()) return nullptr;
    Document& doc = story.GetDataBase()->GetDocument();
    const DocumentData& data = doc.Data();
    const DocumentRecord* root = data.Root();
    if (!root) return nullptr;
    // Two derived values are layered here: the split of the list by story, stored under the root's
    // UID and shared by all stories, and the pieces of this one story, stored under the story's
    // UID. Asking about a second story therefore cuts new pieces without needing its own pass over
    // the whole list.
    const auto pieces = doc.Derived<SourcePieces>(story.GetUID(), [&] {
      const auto byStory = doc.Derived<SourcesByStory>(data.root, [&] { return SourcesByStory(data); });
      return SourcePieces(data, byStory->Of(story.GetUID()));
    });
    const std::size_t first = pieces->FirstAt(index);
    if (first == SourcePieces::kNone) return nullptr;
    // Sources before the first covering one do not cover the index; one that
    // cannot be instantiated passes the question on down the list.
    for (std::size_t i = first; i < root->hyperlink_sources.size(); ++i) {
      const UID uid = root->hyperlink_sources[i];
      const auto* s = data.Get<HyperlinkSourceRecord>(uid);
      // The pieces vouch only for the first candidate. Later entries may belong to another story
      // or lie elsewhere, so each is tested against the half-open range again.
      if (!s || s->story != story.GetUID() || index < s->start || index >= s->end) continue;
      auto* source = static_cast<IHyperlinkSource*>(story.GetDataBase()->Instantiate(uid, kIID_HyperlinkSource));
      if (!source) continue;
      // Written only once a source is in hand, so a candidate that fails leaves no extent behind.
      if (start) *start = s->start;
      if (end) *end = s->end;
      return source;
    }
    return nullptr;
  }
};

}  // namespace

// Ties each view to the class whose objects answer for it. Views on the source and destination
// classes read their owner's record, the list view reads the document's, and the utility views get
// their subject as an argument.
void RegisterHyperlinkViews(ClassRegistry& classes) {
  classes.Define<HyperlinkSourceView>(kClass_HyperlinkSource, kIID_HyperlinkSource);
  classes.Define<HyperlinkSourceNameView>(kClass_HyperlinkSource, kIID_HyperlinkSourceName);
  classes.Define<HyperlinkDestNumberView>(kClass_HyperlinkSource, kIID_HyperlinkDestNumber);
  classes.Define<HyperlinkDestinationView>(kClass_HyperlinkDestination, kIID_HyperlinkDestination);
  classes.Define<DestinationMarkerView>(kClass_HyperlinkTextDestinationMarker, kIID_DestinationMarker);
  classes.Define<HyperlinkUtilsView>(kClass_Utilities, kIID_HyperlinkUtils);
  classes.Define<HyperlinkListView>(kClass_Document, kIID_HyperlinkList);
  // The added condition limits this interface to sources marked as cross-references; the range
  // interface below is registered without one.
  classes.Define<CrossReferenceSourceView>(kClass_HyperlinkSource, kIID_CrossReferenceSource, &IsCrossReferenceSource);
  classes.Define<SourceTextRangeView>(kClass_HyperlinkSource, kIID_SourceTextRange);
  classes.Define<CrossReferenceFormatView>(kClass_Document, kIID_CrossReferenceFormat);
  classes.Define<CrossReferenceFormatUtilsView>(kClass_Utilities, kIID_CrossReferenceFormatUtils);
  classes.Define<HyperlinkEditUtilsView>(kClass_Utilities, kIID_HyperlinkEditUtils);
}

}  // namespace host
