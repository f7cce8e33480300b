/*
 * Runs the new-book, add-documents and commit commands and the link utility on top of the open
 * books and the book file code. A caller fills a command's data view through its setters, and the
 * Run function fetches that view back with DataOf and acts on it. Adding and committing work on a
 * book already held by the session's BookManager, found by its file. Adding changes memory only,
 * while a commit settles the order and then writes the file. The link utility hands its work to
 * the document link functions.
 */
#include "host/books/book_commands.h"

#include <algorithm>
#include <vector>

#include "host/books/book_file.h"
#include "host/books/books.h"
#include "host/core/class_ids.h"
#include "host/core/class_registry.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/objects/file_links.h"
#include "host/plugins/signals.h"

namespace host {

namespace {

class NewBookData final : public View<INewBookCmdData, CommandBoss> {
 public:
  using View::View;
  void SetBookFile(const IDFile& f) override { file = f; }
  void SetInsertPosition(std::int32_t) override {}
  void SetShowUI(std::int32_t) override {}
  void SetOptions(std::int32_t) override {}
  IDFile file;
};

// Shared by two commands: adding reads files and position, committing reads contents, and both
// find their book by file.
class ContentData final : public View<IBookContentCmdData, CommandBoss> {
 public:
  using View::View;
  void SetBookFile(const IDFile& f) override { file = f; }
  void SetDocumentFiles(const K2Vector<IDFile>& f) override { files = f; }
  void SetContents(const UIDList& c) override { contents = c; }
  std::int32_t GetInsertPosition() const override { return position; }
  void SetInsertPosition(std::int32_t at) override { position = at; }
  IDFile file;
  K2Vector<IDFile> files;
  UIDList contents;
  std::int32_t position = -1;
};

// Gives null when the object behind the interface is not a V, so each Run function tests the
// result before using it.
template <class V, class I>
V* DataOf(CommandBoss& cmd, PMIID iid) {
  InterfacePtr<I> data(cmd.Self(), iid);
  return dynamic_cast<V*>(data.get());
}

// An unset path fails without an event; a failed write is logged with its reason. No BookBoss is
// made here, so the session's book list stays as it was.
ErrorCode RunNewBook(CommandBoss& cmd) {
  auto* data = DataOf<NewBookData, INewBookCmdData>(cmd, kIID_NewBookCmdData);
  if (!data || data->file.IsEmpty()) return kFailure;
  try {
    WriteBookFile(data->file.GetPath(), {});
  } catch (const BookError& e) {
    cmd.GetSession().Events().Add("error", std::string("new book: ") + e.what());
    return kFailure;
  }
  cmd.GetSession().Events().Add("book", "new book " + data->file.GetPath());
  return kSuccess;
}

// Looks only among the books already open and never reads the disk. A miss is logged here, so
// callers just return kFailure.
BookBoss* OpenBook(CommandBoss& cmd, const IDFile& file) {
  BookBoss* book = cmd.GetSession().Part<BookManager>().Find(file);
  if (!book) cmd.GetSession().Events().Add("error", "the book " + file.GetPath() + " is not open");
  return book;
}

ErrorCode RunAddDocuments(CommandBoss& cmd) {
  auto* data = DataOf<ContentData, IBookContentCmdData>(cmd, kIID_BookContentCmdData);
  BookBoss* book = data ? OpenBook(cmd, data->file) : nullptr;
  if (!book) return kFailure;
  // The list is bound to the book's content database, because the UIDs that Add returns mean
  // something only there.
  cmd.Items() = UIDList(book->Contents().GetDataBase());
  std::int32_t at = data->position;
  for (const IDFile& f : data->files) {
    cmd.Items().Append(book->Add(f, at));
    // Moving on by one keeps the files in their given order: A and B put at 1 into [x, y] give [x,
    // A, y], then [x, A, B, y]. Without it B would land before A. A negative position stays as it
    // is, so each file goes to the end.
    if (at >= 0) ++at;
  }
  book->modified = true;
  return kSuccess;
}

// Rebuilds the whole order from a list that may be partial, then saves. No content is lost by
// leaving it out of the list.
ErrorCode RunCommit(CommandBoss& cmd) {
  auto* data = DataOf<ContentData, IBookContentCmdData>(cmd, kIID_BookContentCmdData);
  BookBoss* book = data ? OpenBook(cmd, data->file) : nullptr;
  // UIDs from another database could match this book's numbers by chance and name other objects,
  // so such a list is refused before anything changes.
  if (!book || data->contents.GetDataBase() != book->Contents().GetDataBase()) return kFailure;
  std::vector<UID> order;
  for (std::int32_t i = 0; i < data->contents.Length(); ++i) {
    const UID uid = data->contents.At(i);
    // UIDs that are not contents of this book are dropped, and so are repeats. Paths() looks each
    // ordered UID up in the file map, so an unknown one must not get in.
    if (book->Files().count(uid) && std::find(order.begin(), order.end(), uid) == order.end()) order.push_back(uid);
  }
  // Contents that were not listed follow in their present order: with [1, 2, 3, 4] in the book and
  // [3, 1, 3, 9] given, the result is [3, 1, 2, 4].
  for (UID uid : book->Order()) {
    if (std::find(order.begin(), order.end(), uid) == order.end()) order.push_back(uid);
  }
  // Set before the write because Paths() builds the document list from this order.
  book->Order() = order;
  try {
    WriteBookFile(book->file.GetPath(), book->Paths());
  } catch (const BookError& e) {
    cmd.GetSession().Events().Add("error", std::string("commit book: ") + e.what());
    return kFailure;
  }
  book->modified = false;
  return kSuccess;
}

class LinkUtilsView final : public View<ILinkUtils> {
 public:
  using View::View;
  ErrorCode RelinkResource(const UIDRef& resource, const PMString& uri) override {
    IDataBase* db = resource.GetDataBase();
    std::vector<UID> relinked;
    if (!db || host::RelinkResource(db->GetDocument(), resource.GetUID(), uri.GetUTF16(), &relinked) != kSuccess) {
      Owner().GetSession().Events().Add("command", "relink to " + uri.GetPlatformString() + ": no such resource");
      return kFailure;
    }
    // Every link that now points at the new file tells the responders once.
    for (std::size_t i = 0; i < relinked.size(); ++i) RaiseSignal(Owner().GetSession(), kService_RelinkSignal);
    return kSuccess;
  }
  ErrorCode RelinkLink(IDataBase* db, std::uint32_t object, std::uint32_t linkClass, std::uint32_t linkKind,
                       UID resource, bool16, std::uint32_t* link) override {
    // Cleared first, so a caller reads 0 on each failing path; the UID is stored only on success.
    if (link) *link = 0;
    if (!db) return kFailure;
    UID found = kInvalidUID;
    const ErrorCode code = host::RelinkLink(db->GetDocument(), object, linkClass, linkKind, resource, &found);
    if (code == kSuccess && link) *link = found;
    return code;
  }
  ErrorCode UnlinkLinks(const UIDList& links, std::int32_t, std::int32_t) override {
    IDataBase* db = links.GetDataBase();
    return db ? host::UnlinkLinks(db->GetDocument(), links) : kFailure;
  }
};

}  // namespace

// Ties each command class to the generic command, its data view and its Run function. The
// interface ID in Define must be the one that the Run function passes to DataOf, or the command
// finds no data and fails.
void RegisterBookCommands(ClassRegistry& classes) {
  classes.Inherit(kClass_NewBookCmd, kClass_GenericCommand);
  classes.Define<NewBookData>(kClass_NewBookCmd, kIID_NewBookCmdData);
  for (const ClassID cls : {kClass_AddDocumentsToBookCmd, kClass_CommitBookContentsCmd}) {
    classes.Inherit(cls, kClass_GenericCommand);
    classes.Define<ContentData>(cls, kIID_BookContentCmdData);
  }
  RegisterCommandClass(kClass_NewBookCmd, "NewBook", &RunNewBook);
  RegisterCommandClass(kClass_AddDocumentsToBookCmd, "AddDocumentsToBook", &RunAddDocuments);
  RegisterCommandClass(kClass_CommitBookContentsCmd, "CommitBookContents", &RunCommit);
  classes.Define<LinkUtilsView>(kClass_Utilities, kIID_LinkUtils);
}

}  // namespace host
