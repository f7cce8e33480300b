#pragma once
// Books: the book manager (0x10001 on the session), the open books (the
// current one is the last opened), each with its content list (0x10004) in a
// database of its own whose objects are the contents (0x10005), and the book
// utility (0x10016). Opening a book that is open gives that book (and makes
// it current); saving writes the ".indb" file (book_file.h).
#include <memory>
#include <vector>

#include "host/core/boss.h"
#include "host/core/data_base.h"
#include "host/core/ipm_unknown.h"
#include "host/document/document.h"
#include "host/plugins/front_ids.h"
#include "host/session/session.h"
#include "host/values/id_file.h"
#include "host/values/pm_string.h"

class IBook : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Book;
  virtual PMString GetBookTitleName() const = 0;  // the file name without ".indb"
  virtual IDFile GetBookFileSpec() const = 0;
  // op4: writes the book into file (its own file when file is empty).
  virtual ErrorCode Save(const IDFile& file) = 0;
  // op12: writes the book into file, which becomes its file.
  virtual ErrorCode SaveAs(const IDFile& file) = 0;
  // op20: the book's modified flag (recorded).
  virtual void SetModified(bool16 modified) = 0;
};

class IBookContentMgr : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_BookContentMgr;
  virtual std::int32_t GetContentCount() const = 0;
  virtual UID GetNthContent(std::int32_t n) const = 0;  // kInvalidUID out of range
  virtual IDataBase* GetDataBase() const = 0;
  // Adds a document at the end (or before position n); its content's UID.
  virtual UID AddContent(const IDFile& document, std::int32_t at = -1) = 0;
};

class IBookContent : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_BookContent;
  virtual PMString GetShortName() const = 0;  // the document's file name
  virtual IDFile GetContentFile() const = 0;
};

class IBookManager : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_BookManager;
  virtual std::int32_t GetBookCount() const = 0;
  // No reference (the manager keeps its books); null when none is open.
  virtual IBook* GetCurrentBook() const = 0;
  virtual IBook* GetNthBook(std::int32_t n) const = 0;
  virtual IBook* FindBook(const IDFile& file) const = 0;
  // op4: opens the book file (no reference); null when it is no book.
  virtual IBook* OpenBook(const IDFile& file, std::int32_t a = -1, std::int32_t* result = nullptr, bool16 b = kTrue,
                          std::int32_t c = 0) = 0;
  // op6
  virtual bool16 CloseBook(IBook* book) = 0;
  // A new, empty book written to file and opened (no reference); null when it cannot be written.
  virtual IBook* NewBook(const IDFile& file) = 0;
};

class IBookUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_BookUtils;
  // The document file of a book content; empty when the UID is no content.
  virtual IDFile GetContentFile(IDataBase* bookDataBase, UID content) const = 0;
};

namespace host {

class BookBoss : public Boss {
 public:
  static constexpr BossKind kKind = BossKind::kFront;
  BossKind Kind() const override { return kKind; }
  BookBoss(Session& session, IDFile file, const std::vector<std::string>& documents);
  ~BookBoss() override;

  IDFile file;
  bool modified = false;
  Document& Contents() { return *m_Contents; }
  std::vector<UID>& Order() { return m_Order; }
  std::map<UID, IDFile>& Files() { return m_Files; }
  UID Add(const IDFile& document, std::int32_t at);
  std::vector<std::string> Paths() const;

 private:
  std::unique_ptr<Document> m_Contents;  // its database holds the contents
  std::vector<UID> m_Order;
  std::map<UID, IDFile> m_Files;
};

class BookManager : public SessionPart {
 public:
  explicit BookManager(Session& session) : m_Session(session) {}
  ~BookManager() override;

  // Null with the reason logged when the file is no book.
  BookBoss* Open(const IDFile& file, std::string* error = nullptr);
  BookBoss* Create(const IDFile& file);
  bool Close(BookBoss* book);
  BookBoss* Current() const { return m_Books.empty() ? nullptr : m_Current; }
  const std::vector<std::unique_ptr<BookBoss>>& Books() const { return m_Books; }
  BookBoss* Find(const IDFile& file) const;
  // The book whose content database this is.
  BookBoss* OfDataBase(const IDataBase* db) const;

 private:
  Session& m_Session;
  std::vector<std::unique_ptr<BookBoss>> m_Books;
  std::vector<std::unique_ptr<BookBoss>> m_Parked;
  BookBoss* m_Current = nullptr;
};

}  // namespace host
