/*
 * Walks the story list and turns the first frame of each accepted story into page, layer,
 * position, size and angle, then hands these to a story processor run through AddItem. The frame's
 * angle and rotation flag go into the shared document context instead, so they have to be set
 * before AddItem, which runs the child before it returns. Stories that fail a test are passed over
 * without using up an element number.
 */
#include "export/walk/qdx_stories_set_impl.h"

#include <cmath>

#include "export/walk/qdx_story_processor.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/core/utils_boss.h"
#include "host/layout/composition_interfaces.h"
#include "host/layout/page_geometry.h"
#include "host/layout/page_item_interfaces.h"
#include "host/layout/spread_interfaces.h"
#include "host/text/story_kind.h"
#include "host/text/text_model.h"

namespace {

// One tolerance serves both lengths and radians.
constexpr double kEpsilon = 1e-8;
constexpr double kQuarterTurn = 1.570796;

// A story that lacks either interface counts as an ordinary one and is kept.
bool IsSkippedKind(const UIDRef& story) {
  InterfacePtr<IStoryKind> kind(story, kIID_StoryKind);
  if (!kind) return false;
  InterfacePtr<IKindID> id(kind.get(), kIID_KindID);
  if (!id) return false;
  std::uint32_t value = 0;
  id->GetKindID(value);
  return value == kStoryKind_Skipped;
}

bool RectOf(IDataBase* db, UID uid, PMRect& rect) {
  InterfacePtr<IGeometry> geometry(db, uid, kIID_Geometry);
  if (!geometry || !geometry->GetInnerRect()) return false;
  rect = *geometry->GetInnerRect();
  return true;
}

// The rectangle that stands for the frame: its content's, else its
// parent's, else its own.
bool FrameRect(IDataBase* db, ITextFrame* frame, IGeometry* own, PMRect& rect) {
  // The hierarchy is tried only when the frame has no content interface; a content reference that
  // yields no rectangle goes straight on to the frame's own.
  InterfacePtr<IFrameContentRef> content(frame, kIID_FrameContentRef);
  if (content) {
    const UID* uid = content->GetUIDPtr();
    if (uid && RectOf(db, *uid, rect)) return true;
  } else if (InterfacePtr<IHierarchy> hierarchy(frame, kIID_Hierarchy); hierarchy) {
    InterfacePtr<IPMUnknown> other(hierarchy->QueryOther());
    InterfacePtr<IGeometry> geometry(other.get(), kIID_Geometry);
    if (geometry && geometry->GetInnerRect()) {
      rect = *geometry->GetInnerRect();
      return true;
    }
  }
  if (!own || !own->GetInnerRect()) return false;
  rect = *own->GetInnerRect();
  return true;
}

PMPoint ToPasteboard(IGeometry* geometry, PMPoint point) {
  TransformInnerPointToPasteboard(geometry, &point);
  return point;
}

}  // namespace

double FrameAngleDegrees(double radians) {
  // 3.1416 is slightly more than pi, so an exact angle lands just under its whole number and
  // rounding away from zero restores it: 1.570796 gives 89.9998 and then 90. Other angles go up as
  // well: 0.5 radians is 28.65 and becomes 29, and -0.5 becomes -29.
  if (radians > kEpsilon) return std::ceil(radians * 180 / 3.1416);
  if (radians < -kEpsilon) return std::floor(radians * 180 / 3.1416);
  return radians;
}

void QDX_StoriesSet_Impl::Process(QDX_OutFolder& folder) {
  if (!m_StoryList) return;
  IDataBase* docDb = GetDataBase(m_DocInfo->GetDocumentObject());
  InterfacePtr<IPageNames> pageNames(m_Document, kIID_PageNames);
  auto pageUtils = UtilsBoss::Query<IPageOfItemUtils>();
  auto layerUtils = UtilsBoss::Query<ILayerUtils>();
  auto hiddenUtils = UtilsBoss::Query<IHiddenItemUtils>();

  const std::int32_t count = m_StoryList->GetStoryCount();
  std::uint32_t element = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    // Reset before the tests, so that no story starts with the angle of the one before it.
    m_DocInfo->m_FrameAngle = 0;
    m_DocInfo->m_FrameRotated = 0;
    const UIDRef story = m_StoryList->GetNthStoryUIDRef(i);
    if (!story.IsSet() || IsSkippedKind(story)) continue;
    InterfacePtr<ITextModel> model(story, kIID_TextModel);
    if (!model) continue;
    InterfacePtr<IFrameList> frames(model->QueryFrameList());
    if (!frames) continue;
    InterfacePtr<ITextFrame> frame(frames->QueryNthFrame(0));
    if (!frame) continue;

    UID frameUID = kInvalidUID;
    frames->GetNthFrameUID(&frameUID, 0);
    InterfacePtr<IGeometry> geometry(frame.get(), kIID_Geometry);
    PMRect rect;
    const bool haveRect = FrameRect(story.GetDataBase(), frame.get(), geometry.get(), rect);
    UID ownUID = kInvalidUID;
    frame->GetFrameUID(&ownUID);
    if (ownUID == kInvalidUID || !geometry || !haveRect) continue;

    // Three corners are enough: the top left gives the position, and the bottom edge from lb to rb
    // gives the angle.
    const PMPoint lt = ToPasteboard(geometry.get(), rect.LeftTop());
    const PMPoint lb = ToPasteboard(geometry.get(), rect.LeftBottom());
    const PMPoint rb = ToPasteboard(geometry.get(), rect.RightBottom());

    // Page: by the name of the page holding the frame, else by position.
    InterfacePtr<IHierarchy> placed(docDb, frameUID, kIID_Hierarchy);
    UID pageUID = kInvalidUID;
    if (pageUtils) pageUtils->GetOwnerPageUID(&pageUID, placed.get(), 0);
    PMString pageName;
    std::uint32_t pageKind = 0;
    if (pageNames) {
      pageNames->GetPageName(pageUID, pageName, 0, 1, 0, 0);
      pageKind = static_cast<std::uint32_t>(pageNames->GetPageKind(pageUID));
    }
    const std::u16string& nameText = pageName.GetUTF16();
    // The name must be longer than the prefix: "PB: 12" becomes "12" with the pasteboard flag set,
    // while a bare "PB: " stays whole.
    const bool onPasteboard = nameText.size() > 4 && nameText.compare(0, 4, u"PB: ") == 0;
    const std::u16string shortName = onPasteboard ? nameText.substr(4) : nameText;
    const std::uint32_t nameRef = m_DocInfo->GetStringsMap()->AddString(shortName.c_str());
    std::int32_t page = m_DocInfo->GetNumPage(nameRef, pageKind, onPasteboard, lt.X());
    // A number of zero or less means the name led to no page, so the top left corner decides.
    if (page <= 0) page = m_DocInfo->FindPageByPosition(lt.X(), lt.Y());

    // The processor gets the index in the story list, which counts skipped stories too; the
    // element number used by AddItem does not.
    QDX_StoryProcessor processor(m_DocInfo, &story, static_cast<std::uint32_t>(i), model.get());

    // Layer; a frame on no layer gets the empty name and its own visibility.
    UID layerUID = kInvalidUID;
    if (layerUtils) layerUtils->GetLayerUID(&layerUID, placed.get());
    InterfacePtr<ILayer> layer(docDb, layerUID, kIID_Layer);
    PMString layerName;
    const UIDRef frameRef(docDb, frameUID);
    const bool hidden = hiddenUtils && hiddenUtils->IsHidden(&frameRef) != 0;
    if (layer) layer->GetName(layerName);
    // The processor keeps a bare pointer, so the name has to outlive AddItem; layerName lives
    // until the end of this pass of the loop.
    processor.m_LayerName = layerName.GrabUTF16Buffer();
    processor.m_LayerVisible = !hidden && (!layer || layer->IsShown() != kFalse);

    PageRecord& g = processor.m_Geometry;
    g.m_Valid = 1;
    g.m_PageNumber = page;
    // Without a page record the origin stays 0, 0 and the coordinates written are those of the
    // pasteboard.
    double left = 0, top = 0;
    if (const PageRecord* record = m_DocInfo->FindPageRecord(page)) {
      left = record->m_Values[0];
      top = record->m_Values[1];
    }
    double width = rect.Width();
    double height = rect.Height();

    // A vertical bottom edge means a quarter turn, which alone sets the rotated flag. Its sign
    // follows the same rule as the atan2 below: positive when the left corner has the larger Y.
    if (std::fabs(rb.X() - lb.X()) < kEpsilon) {
      m_DocInfo->m_FrameRotated = 1;
      m_DocInfo->m_FrameAngle = lb.Y() - kEpsilon > rb.Y() ? kQuarterTurn : -kQuarterTurn;
    } else {
      // The Y difference is taken left minus right: lb at (0, 100) and rb at (100, 0) give
      // atan2(100, 100), written later as 45 degrees.
      m_DocInfo->m_FrameAngle = std::atan2(lb.Y() - rb.Y(), rb.X() - lb.X());
    }

    // Clamped only after the page record was looked up with the number as found.
    if (g.m_PageNumber < 0) g.m_PageNumber = 0;
    if (width < -kEpsilon) width = -width;
    if (height < -kEpsilon) height = -height;
    // The order is fixed by the reader, QDX_StoryProcessor: x and y relative to the page, width,
    // height, degrees.
    g.m_Values = {lt.X() - left, lt.Y() - top, width, height, FrameAngleDegrees(m_DocInfo->m_FrameAngle)};

    AddItem(folder, processor, element);
    ++element;
  }
}
