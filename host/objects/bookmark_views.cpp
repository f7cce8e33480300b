// Bookmarks and the bookmark tree utility.
#include <string>

#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/bookmarks.h"
#include "host/session/document_command.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// Reads and renames bookmarks and walks the bookmark tree by position. Reads look the record up in
// the document at each call and turn a missing one into an empty name, an invalid UID or a count
// of 0, while renaming runs as a document command. The tree utility finds the child list afresh
// from the parent ref each time, so an index holds only until the tree changes.
class BookmarkView final : public View<IBookmark, ObjectBoss> {
 public:
  using View::View;
  ErrorCode SetName(const PMString& name) override {
    const UID uid = Owner().GetUID();
    const std::u16string text = name.GetUTF16();
    // The change uses the record without testing it, so it depends on the check having found one.
    // Both capture the UID, not a record pointer, and look it up in the data they are given.
    return RunDocumentCommand(
        Owner().Doc(), kClass_RenameBookmarkCmd, "RenameBookmark",
        "rename bookmark " + std::to_string(uid) + " to \"" + win::Utf16ToUtf8(text) + "\"",
        [uid](const DocumentData& d) { return d.Get<BookmarkRecord>(uid) ? kSuccess : kFailure; },
        [uid, text](DocumentData& d) { d.Get<BookmarkRecord>(uid)->name = text; });
  }
  void GetName(PMString& name) const override {
    const auto* b = Owner().Record<BookmarkRecord>();
    name = b ? PMString(b->name) : PMString();
  }
  UID GetDestinationUID() const override {
    const auto* b = Owner().Record<BookmarkRecord>();
    return b ? b->destination : kInvalidUID;
  }
};

// The children of parent: the document's top level for the root ref.
const std::vector<UID>* ChildrenOf(const UIDRef& parent) {
  if (!parent.IsSet()) return nullptr;
  const DocumentData& data = parent.GetDataBase()->GetDocument().Data();
  // The root is a document record, not a bookmark, so the bookmark lookup below would not find its
  // children.
  if (parent.GetUID() == data.root) {
    const DocumentRecord* root = data.Root();
    return root ? &root->bookmarks : nullptr;
  }
  const auto* b = data.Get<BookmarkRecord>(parent.GetUID());
  return b ? &b->children : nullptr;
}

class BookmarkUtilsView final : public View<IBookmarkUtils> {
 public:
  using View::View;
  using IBookmarkUtils::GetNthChild;
  std::int32_t GetChildCount(const UIDRef& parent) const override {
    const std::vector<UID>* children = ChildrenOf(parent);
    return children ? static_cast<std::int32_t>(children->size()) : 0;
  }
  void GetNthChild(UIDRef& child, const UIDRef& parent, std::uint32_t index) const override {
    const std::vector<UID>* children = ChildrenOf(parent);
    // With three children, index 2 gives the last and index 3 an empty ref.
    child = children && index < children->size() ? UIDRef(parent.GetDataBase(), (*children)[index]) : UIDRef();
  }
};

}  // namespace

void RegisterBookmarkViews(ClassRegistry& classes) {
  classes.Define<BookmarkView>(kClass_Bookmark, kIID_Bookmark);
  classes.Define<BookmarkUtilsView>(kClass_Utilities, kIID_BookmarkUtils);
}

}  // namespace host
