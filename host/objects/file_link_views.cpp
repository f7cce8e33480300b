// Links to files, their resources, and the commands that unlink and relink.
#include <algorithm>
#include <string>

#include "host/core/class_ids.h"
#include "host/core/object_access.h"
#include "host/document/document_interfaces.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/file_links.h"
#include "host/session/document_command.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// Answers questions about a document's file links and changes their linked state through commands.
// The views keep no copy of a record: each call looks it up through the owner and gives zero,
// false or an empty string when it is absent. The free functions work on the document's data, and
// DocumentLinks is the shared filter behind listing and relinking. Each command pairs a check on
// read-only data with a change on writable data, and the change dereferences records untested, so
// it relies on the check having passed.
class FileLinkView final : public View<IFileLink, ObjectBoss> {
 public:
  using View::View;
  std::uint32_t GetObjectNumber() const override { return Get(&FileLinkRecord::object); }
  std::uint32_t GetLinkClass() const override { return Get(&FileLinkRecord::link_class); }
  UID GetResourceUID() const override { return Get(&FileLinkRecord::resource); }
  std::uint32_t GetLinkKind() const override { return Get(&FileLinkRecord::link_kind); }
  bool16 IsLinked() const override {
    // A missing record and an unlinked link both give kFalse, so the answer does not tell them
    // apart.
    const auto* l = Owner().Record<FileLinkRecord>();
    return l && l->linked ? kTrue : kFalse;
  }

 private:
  // Takes a pointer to member so that the four numeric getters share one look-up and one rule for
  // a missing record: 0.
  std::uint32_t Get(std::uint32_t FileLinkRecord::*member) const {
    const auto* l = Owner().Record<FileLinkRecord>();
    return l ? l->*member : 0;
  }
};

class LinkResourceView final : public View<ILinkResource, ObjectBoss> {
 public:
  using View::View;
  PMString GetURI() const override {
    const auto* r = Owner().Record<LinkResourceRecord>();
    return r ? PMString(r->uri) : PMString();
  }
};

class LinkListUtilsView final : public View<ILinkListUtils> {
 public:
  using View::View;
  void GetLinks(const IDocument* document, UIDList& links) const override {
    IDataBase* db = ::GetDataBase(document);
    if (!db) return;
    // The list is not cleared first, so entries the caller already has stay in front.
    for (UID uid : DocumentLinks(db->GetDocument().Data())) links.Append(UIDRef(db, uid));
  }
};

// Needs both the link record and a place in the root's list; a link record that is not listed does
// not count.
bool IsDocumentLink(const DocumentData& data, UID uid) {
  const DocumentRecord* d = data.Root();
  return d && data.Get<FileLinkRecord>(uid) && std::find(d->links.begin(), d->links.end(), uid) != d->links.end();
}

}  // namespace

std::vector<UID> DocumentLinks(const DocumentData& data) {
  const DocumentRecord* d = data.Root();
  std::vector<UID> out;
  if (!d) return out;
  for (UID uid : d->links) {
    // A listed UID without a link record is dropped, which lets the relink commands dereference
    // each UID returned here without a null test.
    if (data.Get<FileLinkRecord>(uid)) out.push_back(uid);
  }
  return out;
}

UID ResourceOfLink(const DocumentData& data, UID link) {
  const auto* l = data.Get<FileLinkRecord>(link);
  // The resource record is looked up as well, so a link that names a missing resource gives
  // kInvalidUID rather than a UID that leads nowhere.
  return l && data.Get<LinkResourceRecord>(l->resource) ? l->resource : kInvalidUID;
}

ErrorCode UnlinkLinks(Document& doc, const UIDList& links) {
  // A UID has meaning only within its own database; in another document the same number could name
  // an unrelated link.
  if (links.GetDataBase() != doc.GetDataBase()) return kFailure;
  std::vector<UID> uids;
  std::string text;
  for (std::int32_t i = 0; i < links.Length(); ++i) {
    uids.push_back(links.At(i));
    // UIDs 12 and 15 give "unlink links 12, 15" as the command's description.
    text += (i ? ", " : "") + std::to_string(links.At(i));
  }
  return RunDocumentCommand(
      doc, kClass_UnlinkCmd, "Unlink", "unlink " + (uids.empty() ? std::string("no links") : "links " + text),
      [uids](const DocumentData& d) {
        // One bad UID refuses the whole list. An empty list passes, since all_of is true for no
        // elements, and the change then does nothing.
        return std::all_of(uids.begin(), uids.end(), [&](UID u) { return IsDocumentLink(d, u); }) ? kSuccess
                                                                                                   : kFailure;
      },
      [uids](DocumentData& d) {
        for (UID u : uids) d.Get<FileLinkRecord>(u)->linked = false;
      });
}

ErrorCode RelinkResource(Document& doc, UID resource, const std::u16string& uri, std::vector<UID>* relinked) {
  if (relinked) relinked->clear();
  // Collected apart from *relinked, so the caller's vector stays empty unless the command
  // succeeds.
  std::vector<UID> done;
  const ErrorCode code = RunDocumentCommand(
      doc, kClass_RelinkCmd, "Relink",
      "relink resource " + std::to_string(resource) + " to " + win::Utf16ToUtf8(uri),
      [resource, &uri](const DocumentData& d) {
        return d.Get<LinkResourceRecord>(resource) && !uri.empty() ? kSuccess : kFailure;
      },
      [resource, uri, &done](DocumentData& d) {
        d.Get<LinkResourceRecord>(resource)->uri = uri;
        for (UID u : DocumentLinks(d)) {
          FileLinkRecord* l = d.Get<FileLinkRecord>(u);
          // The earlier state is not looked at, so links that were already linked are reported
          // too. With links 5, 6 and 7 on resources 20, 21 and 20, relinking 20 gives 5 and 7.
          if (l->resource == resource) {
            l->linked = true;
            done.push_back(u);
          }
        }
      });
  if (code == kSuccess && relinked) *relinked = done;
  return code;
}

ErrorCode RelinkLink(Document& doc, std::uint32_t object, std::uint32_t linkClass, std::uint32_t linkKind,
                     UID resource, UID* link) {
  if (link) *link = kInvalidUID;
  // Shared by the check and the change so that both pick the same link: the first in document
  // order that matches all four values. Later duplicates keep their state.
  auto find = [=](const DocumentData& d) {
    for (UID u : DocumentLinks(d)) {
      const FileLinkRecord* l = d.Get<FileLinkRecord>(u);
      if (l->object == object && l->link_class == linkClass && l->link_kind == linkKind && l->resource == resource) {
        return u;
      }
    }
    return kInvalidUID;
  };
  UID found = kInvalidUID;
  const ErrorCode code = RunDocumentCommand(
      doc, kClass_RelinkCmd, "Relink",
      "relink the link of object " + std::to_string(object) + " to resource " + std::to_string(resource),
      [&](const DocumentData& d) { return find(d) != kInvalidUID ? kSuccess : kFailure; },
      [&](DocumentData& d) {
        found = find(d);
        d.Get<FileLinkRecord>(found)->linked = true;
      });
  if (code == kSuccess && link) *link = found;
  return code;
}

void RegisterFileLinkViews(ClassRegistry& classes) {
  classes.Define<FileLinkView>(kClass_FileLink, kIID_FileLink);
  classes.Define<LinkResourceView>(kClass_LinkResource, kIID_LinkResource);
  // Sits on the utilities class rather than on a link, which is why GetLinks is told its document
  // by argument.
  classes.Define<LinkListUtilsView>(kClass_Utilities, kIID_LinkListUtils);
}

}  // namespace host
