// The document object: IDocument (0xE02), the document-level object (0x2201)
// and the story list (0x238).
#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/document/document_interfaces.h"
#include "host/document/document_save_stream.h"
#include "host/session/session.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// Reads go straight to the document, while SaveACopy and SetName do their work inside a command.
class DocumentView final : public View<IDocument, ObjectBoss> {
 public:
  using View::View;
  void GetName(PMString& name) const override { name = PMString(Owner().Doc().Name()); }
  IDFile GetFile() const override { return Owner().Doc().File(); }
  bool16 IsModified() const override { return Owner().Doc().IsModified() ? kTrue : kFalse; }

  ErrorCode SaveACopy(const IDFile& file) const override {
    Document& doc = Owner().Doc();
    Session& session = doc.GetSession();
    // The lambda keeps its own copy of file, so the target does not depend on the caller's
    // argument once the command is made.
    InterfacePtr<ICommand> cmd(MakeCommand(
        session, kClass_SaveACopyCmd, "SaveACopy",
        "save a copy of " + win::Utf16ToUtf8(doc.Name()) + " to " + file.GetPath(), [&session, &doc, file] {
          return session.IsOpen(&doc) ? session.SaveACopy(doc, file) : kFailure;
        }));
    return cmd ? session.ProcessCommand(cmd) : kFailure;
  }
  ErrorCode SaveAs(const IDFile& file) override {
    Document& doc = Owner().Doc();
    // Goes to the session without making a command here; a document that is not open gives
    // kFailure.
    return doc.GetSession().IsOpen(&doc) ? doc.GetSession().SaveDocumentAs(doc, file) : kFailure;
  }
  // A command; when it fails the name stays and the global error code says so.
  void SetName(const PMString& name) override {
    Document& doc = Owner().Doc();
    Session& session = doc.GetSession();
    // The new name is turned into UTF-16 when the command is made, and the document changes only
    // when it runs.
    InterfacePtr<ICommand> cmd(MakeCommand(
        session, kClass_SetDocumentNameCmd, "SetDocumentName",
        "rename " + win::Utf16ToUtf8(doc.Name()) + " to " + name.GetPlatformString(),
        [&session, &doc, text = name.GetUTF16()] {
          if (!session.IsOpen(&doc)) return kFailure;
          doc.SetName(text);
          return kSuccess;
        }));
    if (cmd) session.ProcessCommand(cmd);
  }
  UIDRef GetDocumentRef() const override { return UIDRef(Owner().GetDataBase(), Owner().GetUID()); }
};

// Adds no methods; it lets a query for kIID_DocumentObject on the document find an interface.
class DocumentObjectView final : public View<IDocumentObject, ObjectBoss> {
 public:
  using View::View;
};

class StoryListView final : public View<IStoryList, ObjectBoss> {
 public:
  using View::View;
  std::int32_t GetStoryCount() const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    // An owner without a document record counts as having no stories.
    return d ? static_cast<std::int32_t>(d->stories.size()) : 0;
  }
  UIDRef GetNthStoryUIDRef(std::int32_t n) const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    // With 3 stories, 0 to 2 give refs, while -1 and 3 give the empty one.
    if (!d || n < 0 || static_cast<std::size_t>(n) >= d->stories.size()) return {};
    return UIDRef(Owner().GetDataBase(), d->stories[static_cast<std::size_t>(n)]);
  }
};

}  // namespace

// Each Define ties one view to one interface ID of the document class, so a further interface
// needs its own line. The stream save registers its view through its own function.
void RegisterDocumentViews(ClassRegistry& classes) {
  classes.Define<DocumentView>(kClass_Document, kIID_Document);
  classes.Define<DocumentObjectView>(kClass_Document, kIID_DocumentObject);
  classes.Define<StoryListView>(kClass_Document, kIID_StoryList);
  RegisterDocumentSaveToStream(classes);
}

}  // namespace host
