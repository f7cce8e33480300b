/*
 * Enters "Book/" and, nested inside that call, "ObjectsPool/", so both folders are still open when
 * the book's own Process runs.
 */
#include "import/reader/qdx_book_in.h"

#include "container/filter_exception.h"

namespace {
// Clears the pointer on a throw too: a stale m_BookFolder would make the next opening look like
// the nested call.
struct Forget {
  QDX_InFolder*& pointer;
  ~Forget() { pointer = nullptr; }
};
constexpr const char* kCorrupt = "The code file is corrupt";
}  // namespace

bool QDX_Book_In::ProcessFolder(QDX_InFolder& folder) {
  if (!m_BookFolder) {
    m_Strings.ReadBundle(folder, "StringsMap{}");
    m_BookFolder = &folder;
    Forget forget{m_BookFolder};
    QDX_Book_In_Processor pool(*this);
    if (!folder.ProcessSubFolder(pool, "ObjectsPool/", 0)) ThrowFilterException(kCorrupt);
    return true;
  }
  m_ObjectsPool = &folder;
  Forget forget{m_ObjectsPool};
  m_Attrs.SetDefaults(m_Strings);
  m_Attrs.ReadBundle(*m_BookFolder, "Attrs{}", m_Strings);
  // A false here goes no further, since ProcessSubFolder ignores it.
  return Process(*m_BookFolder);
}

bool QDX_Book_In_Opener::Process(QDX_InFolder& root) {
  QDX_Book_In_Processor book(*m_Book);
  if (!root.ProcessSubFolder(book, "Book/", 0)) ThrowFilterException(kCorrupt);
  return true;
}
