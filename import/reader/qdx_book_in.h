#pragma once
// The opening of a container's book. ProcessFolder runs twice: with
// "Book/", where it reads "StringsMap{}" and enters "ObjectsPool/"; and with
// "ObjectsPool/", where it sets the default attributes, reads the book's
// "Attrs{}" from "Book/" over them and runs the book's Process on "Book/".
// A container without "Book/" or "ObjectsPool/" is "The code file is
// corrupt" (an export always writes both), never an empty success.
#include "import/reader/qdx_in_nodes.h"
#include "import/reader/qdx_in_tables.h"

class QDX_Book_In : public virtual QDX_InFolderProcessor {
 public:
  virtual QDX_AttrsSet_In& Attrs() { return m_Attrs; }
  virtual QDX_StringsMap_In& StringsMap() { return m_Strings; }
  // The open "ObjectsPool/" while the book is processed, else null.
  virtual QDX_InFolder* ObjectsPool() { return m_ObjectsPool; }
  virtual bool ProcessFolder(QDX_InFolder& folder);

 private:
  QDX_AttrsSet_In m_Attrs;
  QDX_StringsMap_In m_Strings;
  QDX_InFolder* m_BookFolder = nullptr;
  QDX_InFolder* m_ObjectsPool = nullptr;
};

class QDX_Book_In_Processor final : public QDX_InFolderProcessor {
 public:
  explicit QDX_Book_In_Processor(QDX_Book_In& book) : m_Book(&book) {}
  bool Process(QDX_InFolder& folder) override { return m_Book->ProcessFolder(folder); }

 private:
  QDX_Book_In* m_Book;
};

class QDX_Book_In_Opener final : public QDX_InFolderProcessor {
 public:
  explicit QDX_Book_In_Opener(QDX_Book_In& book) : m_Book(&book) {}
  // Throws when the root has no "Book/".
  bool Process(QDX_InFolder& root) override;

 private:
  QDX_Book_In* m_Book;
};
