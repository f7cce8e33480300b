/*
 * Binds each kind of node to the reader call, name, number and record type it is opened with, so
 * that a concrete processor supplies its own Process and picks the child processors. The item sets
 * keep one name pattern and vary the number, while the single nodes are asked for with number 0.
 * The helpers store nothing: folder and child processor are used for the length of the call, and
 * the answer of the folder is passed up unchanged.
 */
#pragma once
// The bases of the import's processors, mirror images of the export's
// writers: each is built by its parent's Process for one node, hands its
// children to new processors and returns before its parent goes on. Every
// processing operation answers whether the node was there.
#include <cstdint>
#include <string>
#include <typeinfo>

#include "container/qdx_records.h"
#include "import/reader/qdx_in_nodes.h"
#include "import/reader/qdx_in_tables.h"

// The inheritance is virtual because a text run derives from this class and from
// QDX_ProcessorWithStyle_In. Both then share one QDX_InFolderProcessor, so a run converts to that
// base without ambiguity and one Process override serves both sides.
class QDX_ProcessorWithAttrs_In : public virtual QDX_InFolderProcessor {
 public:
  // Hands out the member itself, so what a caller changes through the reference stays with the
  // processor.
  virtual QDX_AttrsSet_In& Attrs() { return m_Attrs; }

 private:
  QDX_AttrsSet_In m_Attrs;
};

// The style side of a text run or a condition list (its rules come with the
// styles).
class QDX_ProcessorWithStyle_In : public virtual QDX_InFolderProcessor {};

// A set of numbered item folders ("Story[]/" #0, #1, ...).
class QDX_Set_In : public QDX_ProcessorWithAttrs_In {
 public:
  // Only the pointer is kept, so the pattern must outlive the set; the sets below pass string
  // literals, which do.
  explicit QDX_Set_In(const char* pattern) : m_Pattern(pattern) {}
  // The number picks the item and the pattern stays as it is: in a stories set, number 3 asks for
  // "Story[]/" #3.
  virtual bool ProcessItem(QDX_InFolder& folder, QDX_InFolderProcessor& processor, std::uint32_t number) {
    return folder.ProcessSubFolder(processor, m_Pattern, number);
  }

 private:
  const char* m_Pattern;
};

class QDX_DocumentsSet_In : public QDX_Set_In {
 public:
  QDX_DocumentsSet_In() : QDX_Set_In("Document[]/") {}
};
class QDX_StoriesSet_In : public QDX_Set_In {
 public:
  QDX_StoriesSet_In() : QDX_Set_In("Story[]/") {}
};
class QDX_TextVariablesSet_In : public QDX_Set_In {
 public:
  QDX_TextVariablesSet_In() : QDX_Set_In("TextVariablesDec[]/") {}
};
class QDX_ConditionalTextListSet_In : public QDX_Set_In {
 public:
  QDX_ConditionalTextListSet_In() : QDX_Set_In("ConditionalTextList[]/") {}
  // Takes the caller's name in place of the stored pattern, but still numbers the item as
  // ProcessItem does.
  virtual bool ProcessNamedItem(QDX_InFolder& folder, QDX_InFolderProcessor& processor, std::uint32_t number,
                                const char* name) {
    return folder.ProcessSubFolder(processor, name, number);
  }
};

class QDX_Document_In : public QDX_ProcessorWithAttrs_In {
 public:
  virtual bool ProcessChild(QDX_InFolder& folder, QDX_InFolderProcessor& processor, const char* name) {
    return folder.ProcessSubFolder(processor, name, 0);
  }
};

class QDX_Story_In : public QDX_ProcessorWithAttrs_In {
 public:
  virtual bool ProcessChild(QDX_InFolder& folder, QDX_InFolderProcessor& processor, const char* name) {
    return folder.ProcessSubFolder(processor, name, 0);
  }
};

class QDX_TextRun_In : public QDX_ProcessorWithAttrs_In, public QDX_ProcessorWithStyle_In {
 public:
  // The element type must be given as unsigned short: char16_t is a distinct type in C++, and its
  // typeid would not compare equal.
  virtual bool ProcessUnicodes(QDX_InFolder& folder, QDX_InStreamProcessor& processor, const char* name) {
    return folder.ProcessStream(processor, typeid(unsigned short), name, 0);
  }
  virtual bool ProcessChars(QDX_InFolder& folder, QDX_InStreamProcessor& processor, const char* name) {
    return folder.ProcessStream(processor, typeid(char), name, 0);
  }
  // The record is a temporary that tells the bundle its record type. It is gone when the call
  // returns, so nothing may keep a reference to it; the same holds for the bundle helpers below.
  virtual bool ProcessSpecialChars(QDX_InFolder& folder, QDX_InBundleProcessor& processor, const char* name) {
    return folder.ProcessBundle(processor, QDX_SpecialChar_Rec(), name, 0);
  }
  virtual bool ProcessRefPoints(QDX_InFolder& folder, QDX_InBundleProcessor& processor, const char* name) {
    return folder.ProcessBundle(processor, QDX_RefPoint_Rec(), name, 0);
  }
  virtual bool ProcessPlaceHolders(QDX_InFolder& folder, QDX_InBundleProcessor& processor, const char* name) {
    return folder.ProcessBundle(processor, QDX_PlaceHolder_Rec(), name, 0);
  }
  virtual bool ProcessTextVariables(QDX_InFolder& folder, QDX_InBundleProcessor& processor, const char* name) {
    return folder.ProcessBundle(processor, QDX_TextVariables_Rec(), name, 0);
  }
  virtual bool ProcessChild(QDX_InFolder& folder, QDX_InFolderProcessor& processor, const char* name) {
    return folder.ProcessSubFolder(processor, name, 0);
  }
};

class QDX_ConditionalTextList_In : public QDX_ProcessorWithAttrs_In, public QDX_ProcessorWithStyle_In {
 public:
  virtual bool ProcessConditions(QDX_InFolder& folder, QDX_InBundleProcessor& processor, const char* name) {
    return folder.ProcessBundle(processor, QDX_ConditionalText_Rec(), name, 0);
  }
};

class QDX_TextVariablesDec_In : public QDX_ProcessorWithAttrs_In, public QDX_ProcessorWithStyle_In {};
