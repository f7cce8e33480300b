/*
 * Writes the book through nested folder callbacks: whether m_BookFolder is set tells ProcessFolder
 * if it is in the outer or the inner run, and both folder pointers are cleared when their scope
 * ends, even by an exception.
 */
#include "container/qdx_book_out.h"

#include "container/filter_exception.h"

namespace {
// Clears a folder pointer however the scope is left.
struct Forget {
  QDX_OutFolder*& pointer;
  ~Forget() { pointer = nullptr; }
};
}  // namespace

void QDX_Book_Out::ProcessSubFolder(QDX_OutFolder&, QDX_OutFolderProcessor& processor, const char* name) {
  if (!m_BookFolder) ThrowFilterException("The book folder is not open");
  m_BookFolder->ProcessSubFolder(processor, name, 0);
}

void QDX_Book_Out::ProcessFolder(QDX_OutFolder& folder) {
  if (!m_BookFolder) {
    m_BookFolder = &folder;
    {
      Forget forget{m_BookFolder};
      QDX_Book_Out_Processor pool(*this);
      folder.ProcessSubFolder(pool, "ObjectsPool/", 0);
    }
    // Written after the pool has closed, because the inner run still adds strings to the map.
    m_Strings.WriteBundle(folder, "StringsMap{}");
    return;
  }
  m_ObjectsPool = &folder;
  Forget forget{m_ObjectsPool};
  Attrs().SetDefaults(m_Strings);
  Attrs().SetAttribute(u"release_number", u"1", m_Strings);
  Attrs().SetAttribute(u"build_number", u"2", m_Strings);
  Process(*m_BookFolder);
}

void QDX_Book_Out_Creator::Process(QDX_OutFolder& root) {
  QDX_Book_Out_Processor book(*m_Book);
  root.ProcessSubFolder(book, "Book/", 0);
}
