/*
 * Checks a document's data and throws DocumentError at the first broken rule, naming the source
 * and, where there is one, the object. Run confirms the root, visits each object for its
 * references, numbers and the rules of its kind, and then checks trees and based-on chains. The
 * order matters: the tree pass uses the result of Find without a null test and relies on dangling
 * references having been refused before it.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "host/document/document_fields.h"
#include "host/document/document_file.h"
#include "host/document/document_kinds.h"
#include "host/layout/text_composer.h"
#include "host/objects/table_grid.h"

namespace host {

namespace {

// Texts longer than this are refused, so that index sums never overflow.
constexpr std::size_t kMaxTextUnits = std::size_t{1} << 28;
// Deepest style group, bookmark or XML nesting, and longest based-on chain.
constexpr int kMaxTreeDepth = 64;

class Checker {
 public:
  Checker(const DocumentData& data, const std::string& source) : m_Data(data), m_Source(source) {}

  void Run() {
    const ObjectData* root = m_Data.Find(m_Data.root);
    if (!root || !HoldsRecord<DocumentRecord>(root->record)) {
      Fail("the root UID " + std::to_string(m_Data.root) + " is not a document object");
    }
    for (const auto& [uid, object] : m_Data.objects) {
      m_Uid = uid;
      m_Kind = std::string(KindName(object.record));
      // 0 stands for no reference, so an object stored under it could not be told from an empty
      // one.
      if (uid == kInvalidUID) Fail("UID 0 names no object");
      // With next_uid 10, object 9 passes and object 10 is refused.
      if (uid >= m_Data.next_uid) Fail("UID not below next_uid " + std::to_string(m_Data.next_uid));
      if (!KindAllowsClass(object.record, object.class_id)) Fail("class " + FormatHostId(object.class_id) + " not allowed");
      CheckRefs(object.record);
      CheckNumbers(object.record);
      if (const auto* story = RecordIf<StoryRecord>(&object.record)) CheckStory(*story);
      if (const auto* link = RecordIf<HyperlinkSourceRecord>(&object.record)) {
        // An end before the start becomes a negative length, which Inside refuses: start 5 and end
        // 3 give -2.
        CheckRange(link->story, link->start, link->end - link->start, "hyperlink range");
      }
      if (const auto* xml = RecordIf<XMLElementRecord>(&object.record)) {
        if (xml->story != kInvalidUID) CheckRange(xml->story, xml->start, xml->length, "element range");
      }
      if (const auto* table = RecordIf<TableRecord>(&object.record)) {
        if (auto problem = TableGridProblem(*table)) Fail(*problem);
      }
      if (const auto* index = RecordIf<IndexRecord>(&object.record)) {
        for (const IndexSectionData& section : index->sections) {
          for (const IndexTopicData& topic : section.topics) CheckTopicLevels(topic.levels);
        }
      }
      if (const auto* mark = RecordIf<IndexMarkRecord>(&object.record)) CheckTopicLevels(mark->levels);
    }
    // From here on a check sets m_Uid and m_Kind itself just before it fails.
    m_Uid = kInvalidUID;
    CheckTrees();
  }

 private:
  // Does not return, so callers may use a pointer right after the test that would have failed on
  // null.
  [[noreturn]] void Fail(const std::string& what) const {
    std::string text = m_Source + ": ";
    if (m_Uid != kInvalidUID) text += "object " + std::to_string(m_Uid) + " (" + m_Kind + "): ";
    throw DocumentError(text + what);
  }

  void CheckRefs(const ObjectRecord& record) {
    auto check = [&](UID uid) {
      if (uid != kInvalidUID && !m_Data.Find(uid)) Fail("refers to UID " + std::to_string(uid) + ", which names no object");
    };
    VisitRecord([&](const auto& r) { json::VisitRefs(r, false, check); }, record);
  }

  void CheckNumbers(const ObjectRecord& record) {
    auto check = [&](double d) {
      if (!std::isfinite(d)) Fail("holds a number that is not finite");
    };
    VisitRecord([&](const auto& r) { json::VisitDoubles(r, check); }, record);
  }

  // Lengths must add up to the text exactly: runs of 3 and 4 fit 7 units, 3 and 5 do not. An empty
  // text has no runs, since a run of length 0 is refused.
  void CheckRuns(const std::vector<StyleRunData>& runs, std::size_t size, const char* what) {
    std::size_t sum = 0;
    for (const StyleRunData& run : runs) {
      if (run.length <= 0) Fail(std::string(what) + ": a run without text");
      sum += static_cast<std::size_t>(run.length);
      // Stopping here keeps a long list from overflowing the sum; the message then gives the sum
      // so far, not the full total.
      if (sum > size) break;
    }
    if (sum != size) {
      Fail(std::string(what) + " cover " + std::to_string(sum) + " units of a " + std::to_string(size) +
           "-unit text");
    }
  }

  // Works in 64 bits, so adding two 32-bit values cannot overflow. An empty range at the very end
  // passes, as start 7 and length 0 do in 7 units.
  static bool Inside(std::int64_t start, std::int64_t length, std::size_t size) {
    return start >= 0 && length >= 0 && start + length <= static_cast<std::int64_t>(size);
  }

  void CheckStory(const StoryRecord& s) {
    const std::size_t size = s.text.size();
    if (size > kMaxTextUnits) Fail("the text is longer than the host handles");
    if (s.own_length < 0 || static_cast<std::size_t>(s.own_length) > size) Fail("own_length outside the text");
    CheckRuns(s.paragraph_runs, size, "paragraph runs");
    CheckRuns(s.character_runs, size, "character runs");
    TextIndex last = 0;
    for (const OwnedItemRecord& item : s.owned_items) {
      if (item.at < 0 || static_cast<std::size_t>(item.at) >= size) Fail("an owned item outside the text");
      // Items may share a position; only a step backwards is refused.
      if (item.at < last) Fail("owned items out of text order");
      last = item.at;
    }
    // Threads lie after the story's own text. With own_length 10, a thread at 10 of length 5 moves
    // end to 15, and the next may start at 15 or later, so gaps are allowed.
    TextIndex end = s.own_length;
    for (const ThreadData& t : s.threads) {
      if (!Inside(t.start, t.length, size)) Fail("a thread outside the text");
      if (t.start < end) Fail("threads overlapping, out of order, or inside the story's own text");
      end = t.start + t.length;
    }
    // Changes may overlap and come in any order, and so may the condition runs below.
    for (const TrackedChangeData& c : s.changes) {
      if (c.length <= 0 || !Inside(c.start, c.length, size)) Fail("a tracked change outside the text");
    }
    for (const ConditionRunData& c : s.condition_runs) {
      if (c.length <= 0 || !Inside(c.start, c.length, size)) Fail("a condition run outside the text");
    }
    if (auto problem = ComposedTextProblem(s)) Fail(*problem);
  }

  // The host's topic buffer holds four levels.
  void CheckTopicLevels(const std::vector<TopicLevelData>& levels) {
    if (levels.size() > 4) Fail("an index topic of more than 4 levels");
  }

  void CheckRange(UID storyUid, TextIndex start, std::int32_t length, const char* what) {
    const StoryRecord* story = m_Data.Get<StoryRecord>(storyUid);
    if (!story) Fail(std::string(what) + " in an object that is not a story");
    if (!Inside(start, length, story->text.size())) Fail(std::string(what) + " outside the story's text");
  }

  // Null means the kind has no children; an empty list is still a parent.
  static const std::vector<UID>* ChildrenOf(const ObjectData& o) {
    if (const auto* g = RecordIf<StyleGroupRecord>(&o.record)) return &g->children;
    if (const auto* b = RecordIf<BookmarkRecord>(&o.record)) return &b->children;
    if (const auto* x = RecordIf<XMLElementRecord>(&o.record)) return &x->children;
    return nullptr;
  }

  static UID BaseOf(const ObjectData& o) {
    if (const auto* p = RecordIf<ParagraphStyleRecord>(&o.record)) return p->based_on;
    if (const auto* c = RecordIf<CharacterStyleRecord>(&o.record)) return c->based_on;
    return kInvalidUID;
  }

  // Children lists (style groups, bookmarks, XML elements) form trees of
  // bounded depth, and based-on chains end: the walks recurse over both.
  void CheckTrees() {
    // One parent each, or a walk over a shared child grows without bound.
    std::map<UID, int> parents;
    // One tally serves the objects' lists and the root's own, so an element listed both in the
    // root and under another element has two parents. The same child twice in one list is refused
    // too.
    auto count = [&](const std::vector<UID>& children, UID owner) {
      for (UID child : children) {
        if (child != kInvalidUID && ++parents[child] > 1) {
          m_Uid = owner;
          m_Kind = std::string(KindName(m_Data.Find(owner)->record));
          Fail("child " + std::to_string(child) + " has a second parent");
        }
      }
    };
    for (const auto& [uid, object] : m_Data.objects) {
      if (const std::vector<UID>* children = ChildrenOf(object)) count(*children, uid);
    }
    if (const DocumentRecord* root = m_Data.Root()) {
      count(root->bookmarks, m_Data.root);
      count(root->xml_elements, m_Data.root);
    }
    std::map<UID, int> state;  // 1 visiting, 2 done
    for (const auto& [uid, object] : m_Data.objects) {
      // Starting from each parent, not only from the root, also finds a loop the root does not
      // lead to.
      if (ChildrenOf(object)) Descend(uid, 0, state);
    }
    for (const auto& [uid, object] : m_Data.objects) {
      int steps = 0;
      for (UID b = BaseOf(object); b != kInvalidUID; b = BaseOf(*m_Data.Find(b))) {
        // A chain of 64 bases passes and a 65th fails. The comparison with uid catches a loop
        // through this object early; a loop further up runs into the step limit.
        if (++steps > kMaxTreeDepth || b == uid) {
          m_Uid = uid;
          m_Kind = std::string(KindName(object.record));
          Fail("its based-on chain does not end");
        }
      }
    }
  }

  // Meeting an object in state 1 means the path has come back to itself; state 2 ends the walk at
  // once, so a finished subtree is not walked again.
  void Descend(UID uid, int depth, std::map<UID, int>& state) {
    int& s = state[uid];
    if (s == 2) return;
    const ObjectData& object = *m_Data.Find(uid);
    if (s == 1 || depth > kMaxTreeDepth) {
      m_Uid = uid;
      m_Kind = std::string(KindName(object.record));
      Fail(s == 1 ? "is its own descendant" : "nested too deeply");
    }
    s = 1;
    if (const std::vector<UID>* children = ChildrenOf(object)) {
      for (UID child : *children) {
        if (child != kInvalidUID) Descend(child, depth + 1, state);
      }
    }
    state[uid] = 2;
  }

  const DocumentData& m_Data;
  const std::string& m_Source;
  // While this is kInvalidUID, Fail leaves the object out of its message.
  UID m_Uid = kInvalidUID;
  std::string m_Kind;
};

}  // namespace

void ValidateDocument(const DocumentData& data, const std::string& source) { Checker(data, source).Run(); }

}  // namespace host
