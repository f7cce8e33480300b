#pragma once
// The top processor of a container's node tree. ProcessFolder runs twice:
// with "Book/", where it opens "ObjectsPool/" as the first child and, after
// it, writes the strings map as "StringsMap{}" (the last node of "Book/");
// and with "ObjectsPool/", where it sets the book's default and version
// attributes and runs the book writer (Process) on "Book/" while the pool
// stays open beside it. The frame writes no "Attrs{}" of its own.
#include "container/qdx_processor_with_attrs_out.h"
#include "container/qdx_strings_map.h"

class QDX_Book_Out : public QDX_ProcessorWithAttrs_Out {
 public:
  virtual QDX_StringsMap_Out& StringsMap() { return m_Strings; }
  // The open "ObjectsPool/" while the book writer runs, else null.
  virtual QDX_OutFolder* ObjectsPool() { return m_ObjectsPool; }
  // A sub-folder (name, 0) of "Book/"; folder is not used.
  virtual void ProcessSubFolder(QDX_OutFolder& folder, QDX_OutFolderProcessor& processor, const char* name);
  virtual void ProcessFolder(QDX_OutFolder& folder);

 private:
  QDX_OutFolder* m_BookFolder = nullptr;
  QDX_OutFolder* m_ObjectsPool = nullptr;
  QDX_StringsMap_Out m_Strings;
};

class QDX_Book_Out_Processor final : public QDX_OutFolderProcessor {
 public:
  explicit QDX_Book_Out_Processor(QDX_Book_Out& book) : m_Book(&book) {}
  void Process(QDX_OutFolder& folder) override { m_Book->ProcessFolder(folder); }

 private:
  QDX_Book_Out* m_Book;
};

class QDX_Book_Out_Creator final : public QDX_OutFolderProcessor {
 public:
  explicit QDX_Book_Out_Creator(QDX_Book_Out& book) : m_Book(&book) {}
  void Process(QDX_OutFolder& root) override;

 private:
  QDX_Book_Out* m_Book;
};
