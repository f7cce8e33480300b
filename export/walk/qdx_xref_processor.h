#pragma once
// A reference-point run: a "TextRun[]/" item that marks a position of a
// bookmark, a hyperlink or cross-reference text, or a text anchor. It holds
// "!1:RefPoints{}" with one record (which object, which kind of point,
// which end), then "Attrs{}" with marker_type; the import rebuilds the
// bookmarks, links and anchors where it meets these runs. Also the small
// look-ups the paragraph walk uses to recognise such positions.
#include <cstdint>
#include <map>

#include "export/walk/qdx_document_info.h"
#include "export/walk/text_run_schemas.h"
#include "host/text/text_types.h"

enum QDX_RefPointType : std::uint32_t { kRefPoint = 0, kRefStart = 1, kRefEnd = 2, kRefNamed = 3 };
enum QDX_RefMarkerType : std::uint32_t { kRefBookmark = 0, kRefHyperlink = 1, kRefXRef = 2, kRefTextAnchor = 3 };

class QDX_XRefProcessor final : public QDX_RefPointsRun_Out {
 public:
  // name: the anchor's name for a named point, else the empty text;
  // borrowed while the run is written.
  QDX_XRefProcessor(QDX_DocumentInfo* context, std::uint32_t objectID, std::uint32_t refType,
                    std::uint32_t markerType, const char16_t* name, std::uint32_t number)
      : m_DocInfo(context),
        m_ObjectID(objectID),
        m_RefType(refType),
        m_MarkerType(markerType),
        m_AnchorName(name),
        m_Number(number) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  std::uint32_t m_ObjectID;
  std::uint32_t m_RefType;
  std::uint32_t m_MarkerType;
  const char16_t* m_AnchorName;
  std::uint32_t m_Number;
};

// The entry stored under uid; null when there is none. Points into the map.
const QDX_BookmarkDest* FindBookmark(const std::map<std::uint32_t, QDX_BookmarkDest>& bookmarks, std::uint32_t uid);
// Whether an item of the list has the class.
bool HasOwnedItemOfClass(const K2Vector<OwnedItemData>& items, std::uint32_t classID);
// The UID of the first item of the class, 0 when there is none.
UID& GetOwnedItemUIDOfClass(UID& uid, const K2Vector<OwnedItemData>& items, std::uint32_t classID);
