// Hyperlink sources, destinations and destination markers, and the
// hyperlink utility (0x1351F).
#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

#include "host/core/class_ids.h"
#include "host/core/object_access.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/hyperlinks.h"
#include "host/text/text_model.h"

namespace host {

namespace {

// Where the hyperlink sources of one story lie: the boundaries of its
// sources and, for each piece between two neighbouring boundaries, the first
// source of the document's list that covers it; built once per document
// generation so that a look-up per text unit is a binary search.
class SourcePieces {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  SourcePieces(const DocumentData& data, UID story) {
    const DocumentRecord* root = data.Root();
    if (!root) return;
    struct Range {
      std::size_t position;
      TextIndex start, end;
    };
    std::vector<Range> ranges;
    for (std::size_t i = 0; i < root->hyperlink_sources.size(); ++i) {
      const auto* s = data.Get<HyperlinkSourceRecord>(root->hyperlink_sources[i]);
      if (s && s->story == story && s->start < s->end) ranges.push_back({i, s->start, s->end});
    }
    for (const Range& r : ranges) {
      m_Bounds.push_back(r.start);
      m_Bounds.push_back(r.end);
    }
    std::sort(m_Bounds.begin(), m_Bounds.end());
    m_Bounds.erase(std::unique(m_Bounds.begin(), m_Bounds.end()), m_Bounds.end());
    if (m_Bounds.size() < 2) return;
    m_First.assign(m_Bounds.size() - 1, kNone);
    // In list order, each source fills the pieces it covers that no earlier
    // one did; `next` skips the filled ones, so every piece is filled once.
    std::vector<std::size_t> next(m_First.size() + 1);
    std::iota(next.begin(), next.end(), std::size_t{0});
    auto find = [&](std::size_t k) {
      std::size_t top = k;
      while (next[top] != top) top = next[top];
      while (next[k] != top) k = std::exchange(next[k], top);
      return top;
    };
    auto piece = [&](TextIndex at) {
      return static_cast<std::size_t>(std::lower_bound(m_Bounds.begin(), m_Bounds.end(), at) - m_Bounds.begin());
    };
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
    const auto it = std::upper_bound(m_Bounds.begin(), m_Bounds.end(), index);
    if (it == m_Bounds.begin()) return kNone;
    const auto k = static_cast<std::size_t>(it - m_Bounds.begin() - 1);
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

class HyperlinkSourceNameView final : public View<IHyperlinkSourceName, ObjectBoss> {
 public:
  using View::View;
  void GetName(PMString& name) const override {
    const auto* s = Owner().Record<HyperlinkSourceRecord>();
    name = s ? PMString(s->name) : PMString();
  }
};

class HyperlinkDestNumberView final : public View<IHyperlinkDestNumber, ObjectBoss> {
 public:
  using View::View;
  std::uint32_t GetDestNumber() const override {
    const auto* s = Owner().Record<HyperlinkSourceRecord>();
    return s ? s->destination_number : 0;
  }
};

class HyperlinkDestinationView final : public View<IHyperlinkDestination, ObjectBoss> {
 public:
  using View::View;
  void GetName(PMString& name) const override {
    const auto* d = Owner().Record<HyperlinkDestinationRecord>();
    name = d ? PMString(d->name) : PMString();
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
    uid = m ? m->destination : kInvalidUID;
  }
};

class HyperlinkUtilsView final : public View<IHyperlinkUtils> {
 public:
  using View::View;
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
    const auto pieces =
        doc.Derived<SourcePieces>(story.GetUID(), [&] { return SourcePieces(data, story.GetUID()); });
    const std::size_t first = pieces->FirstAt(index);
    if (first == SourcePieces::kNone) return nullptr;
    // Sources before the first covering one do not cover the index; one that
    // cannot be instantiated passes the question on down the list.
    for (std::size_t i = first; i < root->hyperlink_sources.size(); ++i) {
      const UID uid = root->hyperlink_sources[i];
      const auto* s = data.Get<HyperlinkSourceRecord>(uid);
      if (!s || s->story != story.GetUID() || index < s->start || index >= s->end) continue;
      auto* source = static_cast<IHyperlinkSource*>(story.GetDataBase()->Instantiate(uid, kIID_HyperlinkSource));
      if (!source) continue;
      if (start) *start = s->start;
      if (end) *end = s->end;
      return source;
    }
    return nullptr;
  }
};

}  // namespace

void RegisterHyperlinkViews(ClassRegistry& classes) {
  classes.Define<HyperlinkSourceView>(kClass_HyperlinkSource, kIID_HyperlinkSource);
  classes.Define<HyperlinkSourceNameView>(kClass_HyperlinkSource, kIID_HyperlinkSourceName);
  classes.Define<HyperlinkDestNumberView>(kClass_HyperlinkSource, kIID_HyperlinkDestNumber);
  classes.Define<HyperlinkDestinationView>(kClass_HyperlinkDestination, kIID_HyperlinkDestination);
  classes.Define<DestinationMarkerView>(kClass_HyperlinkTextDestinationMarker, kIID_DestinationMarker);
  classes.Define<HyperlinkUtilsView>(kClass_Utilities, kIID_HyperlinkUtils);
}

}  // namespace host
