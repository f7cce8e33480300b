#pragma once
// A placeholder run: a "TextRun[]/" item that stands for something in the
// text that is not text (an anchored object, a table, an index mark, a note,
// an endnote boundary). It holds "!1:PlaceHolders{}" with one record naming
// the object, then "Attrs{}" with the object's kind; the import finds the
// object again by the record.
#include <cstdint>

#include "export/walk/attr_record_writers.h"
#include "export/walk/qdx_document_info.h"
#include "export/walk/text_run_schemas.h"

inline constexpr std::uint32_t kNoObject = 0xFFFFFFFFu;

// Kinds 0 to 10; a kind above 10 reads as kind 7.
enum QDX_PlaceHolderKind : std::uint32_t {
  kHolderObject = 0,
  kHolderTable = 1,
  kHolderIndex = 2,
  kHolderSortText = 3,
  kHolderFootnote = 4,
  kHolderPicture = 5,
  kHolderSpecObject = 6,
  kHolderPlain = 7,
  kHolderEndnote = 8,
  kHolderEndnoteStart = 9,
  kHolderEndnoteEnd = 10,
};

// Whether the record of a kind names a "StoriesSet/" of "ObjectsPool/".
bool IsPoolObjectKind(std::uint32_t markerType);

class QDX_HolderProcessor final : public QDX_PlaceHoldersRun_Out {
 public:
  // space: the counter objectID comes from; by default the pool for the
  // kinds the walk numbers in "ObjectsPool/" (1, 2, 3, 4, 7, 8), the object
  // counter otherwise. An endnote marker inside the endnote story (kind 8
  // numbered by the object counter) passes kObjects.
  QDX_HolderProcessor(QDX_DocumentInfo* context, std::uint32_t objectID, std::uint32_t markerType);
  QDX_HolderProcessor(QDX_DocumentInfo* context, std::uint32_t objectID, std::uint32_t markerType,
                      QDX_NumberSpace space)
      : m_DocInfo(context), m_ObjectID(objectID), m_MarkerType(markerType), m_Space(space) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  std::uint32_t m_ObjectID;
  std::uint32_t m_MarkerType;
  QDX_NumberSpace m_Space;
};
