/*
 * Keeps the session's open books and offers them through interfaces. BookManager owns the BookBoss
 * objects; each holds a small document whose database supplies a UID per content, a map from UID
 * to file, and a separate list for the order. The views keep no state and forward to these, so
 * commands and interface calls see the same book. Book interfaces are handed out without a
 * reference and stay valid while the manager keeps the book.
 */
#include "host/books/books.h"

#include <algorithm>

#include "host/books/book_file.h"
#include "host/core/class_registry.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"

namespace host {

namespace {

// Query adds a reference, which is given back at once, so callers must not release the result.
IBook* BookInterface(BookBoss* book) {
  if (!book) return nullptr;
  IPMUnknown* p = book->Query(kIID_Book);
  if (!p) return nullptr;
  p->Release();  // the manager keeps its books
  return dynamic_cast<IBook*>(p);
}

// The way back from an interface to its book; null for a null pointer or an interface on another
// kind of boss.
BookBoss* BookOf(const IPMUnknown* book) {
  return book ? dynamic_cast<BookBoss*>(&book->GetBoss()) : nullptr;
}

class BookView final : public View<IBook, BookBoss> {
 public:
  using View::View;
  PMString GetBookTitleName() const override {
    std::u16string name = Owner().file.GetFileName().GetUTF16();
    // The suffix is matched in lower case only, and a name that is nothing but ".indb" is kept
    // whole so the title is not empty.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, u".indb") == 0) name.resize(name.size() - 5);
    return PMString(name);
  }
  IDFile GetBookFileSpec() const override { return Owner().file; }
  // Saving into another file leaves the book tied to its own file; only SaveAs moves it.
  ErrorCode Save(const IDFile& file) override { return Write(file.IsEmpty() ? Owner().file : file, false); }
  ErrorCode SaveAs(const IDFile& file) override { return Write(file, true); }
  void SetModified(bool16 modified) override { Owner().modified = modified != kFalse; }

 private:
  // The book's file and flag change only after the write has succeeded, so a failure leaves the
  // book as it was. Paths() gives full paths, which the writer makes relative to the target's
  // folder, so saving elsewhere keeps the entries right.
  ErrorCode Write(const IDFile& file, bool becomes) {
    Session& session = Owner().GetSession();
    if (file.IsEmpty()) return kFailure;
    try {
      WriteBookFile(file.GetPath(), Owner().Paths());
    } catch (const BookError& e) {
      session.Events().Add("error", std::string("cannot save the book: ") + e.what());
      return kFailure;
    }
    if (becomes) Owner().file = file;
    Owner().modified = false;
    session.Events().Add("book", "saved " + file.GetPath() + " (" + std::to_string(Owner().Order().size()) + " documents)");
    return kSuccess;
  }
};

class ContentMgrView final : public View<IBookContentMgr, BookBoss> {
 public:
  using View::View;
  std::int32_t GetContentCount() const override { return static_cast<std::int32_t>(Owner().Order().size()); }
  UID GetNthContent(std::int32_t n) const override {
    return n >= 0 && n < GetContentCount() ? Owner().Order()[static_cast<std::size_t>(n)] : kInvalidUID;
  }
  IDataBase* GetDataBase() const override { return Owner().Contents().GetDataBase(); }
  UID AddContent(const IDFile& document, std::int32_t at) override {
    Owner().modified = true;
    return Owner().Add(document, at);
  }
};

// Sits on a content object, which knows only its database and UID. The book is found through the
// database and the file through the UID.
class ContentView final : public View<IBookContent, ObjectBoss> {
 public:
  using View::View;
  PMString GetShortName() const override { return GetContentFile().GetFileName(); }
  IDFile GetContentFile() const override {
    BookBoss* book = Owner().GetSession().Part<BookManager>().OfDataBase(Owner().GetDataBase());
    // A closed book is no longer found by its database, even while references keep it alive, so
    // its contents then report an empty file.
    if (!book) return {};
    const auto it = book->Files().find(Owner().GetUID());
    return it == book->Files().end() ? IDFile() : it->second;
  }
};

class BookManagerView final : public View<IBookManager> {
 public:
  using View::View;
  std::int32_t GetBookCount() const override { return static_cast<std::int32_t>(Books().Books().size()); }
  IBook* GetCurrentBook() const override { return BookInterface(Books().Current()); }
  IBook* GetNthBook(std::int32_t n) const override {
    return n >= 0 && n < GetBookCount() ? BookInterface(Books().Books()[static_cast<std::size_t>(n)].get()) : nullptr;
  }
  IBook* FindBook(const IDFile& file) const override { return BookInterface(Books().Find(file)); }
  // Only the file is used; the other numbers are ignored. The result pointer may be null.
  IBook* OpenBook(const IDFile& file, std::int32_t, std::int32_t* result, bool16, std::int32_t) override {
    BookBoss* book = Books().Open(file);
    if (result) *result = book ? kSuccess : kFailure;
    return BookInterface(book);
  }
  // A null or foreign interface turns into a null book, which Close does not find, so the answer
  // is kFalse.
  bool16 CloseBook(IBook* book) override { return Books().Close(BookOf(book)) ? kTrue : kFalse; }
  IBook* NewBook(const IDFile& file) override { return BookInterface(Books().Create(file)); }

 private:
  BookManager& Books() const { return Owner().GetSession().Part<BookManager>(); }
};

class BookUtilsView final : public View<IBookUtils> {
 public:
  using View::View;
  // The interface pointer is empty when the UID has no content interface, which gives the empty
  // file.
  IDFile GetContentFile(IDataBase* db, UID content) const override {
    InterfacePtr<IBookContent> c(db, content, kIID_BookContent);
    return c ? c->GetContentFile() : IDFile();
  }
};

}  // namespace

// The root object is added before the data moves into the document, and the document must exist
// before Add can edit it. Content UIDs are made anew at each opening, since the book file stores
// only paths.
BookBoss::BookBoss(Session& session, IDFile bookFile, const std::vector<std::string>& documents)
    : Boss(session, kClass_Book, BossLifetime::kOwned), file(std::move(bookFile)) {
  DocumentData data;
  data.root = data.Add(kClass_BookDocument, PlainObjectRecord{});
  m_Contents = std::make_unique<Document>(session, std::move(data), file.GetFileName().GetUTF16(), file);
  for (const std::string& d : documents) Add(IDFile(d), -1);
}

BookBoss::~BookBoss() = default;

// Keeps the database, the file map and the order in step: a UID in the order must also be in the
// map. Nothing checks for duplicates, so a document added twice becomes two contents. A position
// at or past the end appends: with two contents, 1 inserts between them and 2 goes last.
UID BookBoss::Add(const IDFile& document, std::int32_t at) {
  const UID uid = m_Contents->Edit().Add(kClass_BookContent, PlainObjectRecord{});
  m_Files[uid] = document;
  if (at < 0 || static_cast<std::size_t>(at) >= m_Order.size()) {
    m_Order.push_back(uid);
  } else {
    m_Order.insert(m_Order.begin() + at, uid);
  }
  return uid;
}

// Uses at(), which throws for a UID without a file, so whoever replaces the order must keep to
// known UIDs.
std::vector<std::string> BookBoss::Paths() const {
  std::vector<std::string> out;
  for (UID uid : m_Order) out.push_back(m_Files.at(uid).GetPath());
  return out;
}

BookManager::~BookManager() = default;

BookBoss* BookManager::Find(const IDFile& file) const {
  for (const auto& b : m_Books) {
    if (b->file == file) return b.get();
  }
  return nullptr;
}

// An open book is returned without reading its file again, so unsaved changes stay. Otherwise the
// file is read in full before the list is touched, and a failure leaves the books and the current
// one alone. The error text is set only on failure.
BookBoss* BookManager::Open(const IDFile& file, std::string* error) {
  if (BookBoss* open = Find(file)) {
    m_Current = open;
    m_Session.Events().Add("book", "current " + file.GetPath());
    return open;
  }
  std::vector<std::string> documents;
  try {
    documents = ReadBookFile(file.GetPath());
  } catch (const BookError& e) {
    if (error) *error = e.what();
    m_Session.Events().Add("error", std::string("cannot open the book ") + e.what());
    return nullptr;
  }
  m_Books.push_back(std::make_unique<BookBoss>(m_Session, file, documents));
  m_Current = m_Books.back().get();
  m_Session.Events().Add("book", "opened " + file.GetPath() + " (" + std::to_string(documents.size()) + " documents)");
  return m_Current;
}

// Writes first, so a failed write leaves an open book of that file open. That book must then be
// closed, because Open would find it and return its old contents in place of the new empty book.
BookBoss* BookManager::Create(const IDFile& file) {
  try {
    WriteBookFile(file.GetPath(), {});
  } catch (const BookError& e) {
    m_Session.Events().Add("error", std::string("cannot make the book ") + e.what());
    return nullptr;
  }
  if (BookBoss* open = Find(file)) Close(open);
  return Open(file);
}

// Compares addresses only, so null or a book already closed gives false.
bool BookManager::Close(BookBoss* book) {
  const auto it = std::find_if(m_Books.begin(), m_Books.end(), [&](const auto& b) { return b.get() == book; });
  if (it == m_Books.end()) return false;
  m_Session.Events().Add("book", "closed " + book->file.GetPath());
  // Taken out of the list before the erase, so the book lives until the function ends. With no
  // references left it is destroyed there.
  std::unique_ptr<BookBoss> gone = std::move(*it);
  m_Books.erase(it);
  if (gone->RefCount() > 0) m_Parked.push_back(std::move(gone));  // referenced still: kept until the session ends
  // Closing the current book passes the role to the last one in the list: with A, B and C open,
  // closing C makes B current. Closing another book leaves the current one as it is.
  if (m_Current == book) m_Current = m_Books.empty() ? nullptr : m_Books.back().get();
  return true;
}

// Searches open books only; parked ones are not found.
BookBoss* BookManager::OfDataBase(const IDataBase* db) const {
  for (const auto& b : m_Books) {
    if (b->Contents().GetDataBase() == db) return b.get();
  }
  return nullptr;
}

void RegisterOpenViews(ClassRegistry& classes);
void RegisterBookCommands(ClassRegistry& classes);

// The single entry point for the books: it defines the views here, then calls the registration of
// the open views and the book commands.
void RegisterBookViews(ClassRegistry& classes) {
  classes.Define<BookView>(kClass_Book, kIID_Book);
  classes.Define<ContentMgrView>(kClass_Book, kIID_BookContentMgr);
  classes.Define<ContentView>(kClass_BookContent, kIID_BookContent);
  classes.Define<BookManagerView>(kClass_Session, kIID_BookManager);
  classes.Define<BookUtilsView>(kClass_Utilities, kIID_BookUtils);
  RegisterOpenViews(classes);
  RegisterBookCommands(classes);
}

}  // namespace host
