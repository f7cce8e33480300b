// The XML element list and untagging.
#include <algorithm>
#include <set>
#include <string>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/document/document_interfaces.h"
#include "host/objects/notes.h"
#include "host/objects/xml_elements.h"
#include "host/session/session.h"

namespace host {

namespace {

// The tree's depth is bounded when a document is read; this bound keeps a
// tree made in code from running away.
constexpr int kMaxDepth = 64;

// Each element once, even in a tree made in code that shares a child.
void Collect(const DocumentData& data, IDataBase* db, const std::vector<UID>& level, int depth,
             std::set<UID>& seen, K2Vector<XMLReference>& out) {
  // The top level has depth 0, so depths 0 to 64 are listed and anything deeper is left out
  // without an error.
  if (depth > kMaxDepth) return;
  for (UID uid : level) {
    const auto* e = data.Get<XMLElementRecord>(uid);
    // The insertion is both the test and the mark. A shared child is listed at its first place
    // only, and a tree that loops back on itself comes to an end here.
    if (!e || !seen.insert(uid).second) continue;
    // Added before the descent, which puts parents ahead of children: A with children B and C,
    // where B holds D, gives A, B, D, C.
    out.emplace_back(db, uid);
    Collect(data, db, e->children, depth + 1, seen, out);
  }
}

// Replaces uid in `list` by `children`; true when it was there.
bool Splice(std::vector<UID>& list, UID uid, const std::vector<UID>& children) {
  // Only the first occurrence is replaced. With list 1, 2, 3, uid 2 and children 7, 8 the result
  // is 1, 7, 8, 3; with no children the entry just disappears. erase returns the position after
  // the removed entry, which is where the children belong, even at the end of the list.
  const auto it = std::find(list.begin(), list.end(), uid);
  if (it == list.end()) return false;
  const auto at = list.erase(it);
  list.insert(at, children.begin(), children.end());
  return true;
}

class XMLElementUtilsView final : public View<IXMLElementUtils> {
 public:
  using View::View;
  K2Vector<XMLReference> GetElements(const IDocument* document) const override {
    K2Vector<XMLReference> out;
    IDataBase* db = ::GetDataBase(document);
    if (!db) return out;
    const DocumentData& data = db->GetDocument().Data();
    std::set<UID> seen;
    if (const DocumentRecord* root = data.Root()) Collect(data, db, root->xml_elements, 0, seen, out);
    return out;
  }
  ErrorCode SetNoteAuthor(const UIDRef& note, const PMString& author) const override {
    // The qualification is needed: a plain SetNoteAuthor would find this method and call itself
    // without end.
    return host::SetNoteAuthor(note, author);
  }
};

class XMLUntagUtilsView final : public View<IXMLUntagUtils> {
 public:
  using View::View;
  ErrorCode Untag(const XMLReference& element, std::int32_t, std::int32_t) const override {
    IDataBase* db = element.GetDataBase();
    const UID uid = element.GetUID();
    if (!db || !db->GetDocument().Data().Get<XMLElementRecord>(uid)) return kFailure;
    Document* doc = &db->GetDocument();
    Session& session = doc->GetSession();
    InterfacePtr<ICommand> cmd(MakeCommand(
        session, kClass_UntagCmd, "Untag", "untag XML element " + std::to_string(uid), [&session, doc, uid] {
          // Repeated because the document may be closed or the element removed between making the
          // command and running it.
          if (!session.IsOpen(doc) || !doc->Data().Get<XMLElementRecord>(uid)) return kFailure;
          DocumentData& data = doc->Edit();
          // A copy, because the splices below change child lists and the record itself is erased
          // at the end.
          const std::vector<UID> children = data.Get<XMLElementRecord>(uid)->children;
          // The parent is found by going through all objects, and each element that lists uid gets
          // the children in its place. Top-level elements are listed in the document record
          // instead, hence the separate splice for the root.
          for (auto& [owner, object] : data.objects) {
            if (auto* parent = RecordIf<XMLElementRecord>(&object.record)) Splice(parent->children, uid, children);
          }
          if (DocumentRecord* root = data.Root()) Splice(root->xml_elements, uid, children);
          // Erased last, after the loop over data.objects has ended, since removing an entry
          // during the walk could invalidate it.
          data.objects.erase(uid);
          return kSuccess;
        }));
    return cmd ? session.ProcessCommand(cmd) : kFailure;
  }
};

}  // namespace

void RegisterXMLElementViews(ClassRegistry& classes) {
  classes.Define<XMLElementUtilsView>(kClass_Utilities, kIID_XMLElementUtils);
  classes.Define<XMLUntagUtilsView>(kClass_Utilities, kIID_XMLUntagUtils);
}

}  // namespace host
