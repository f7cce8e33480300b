#include "export/walk/qdx_paragraph_coords.h"

#include <cmath>
#include <memory>

#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_paragraphs_set_processor.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/core/utils_boss.h"
#include "host/layout/composition_interfaces.h"
#include "host/layout/page_geometry.h"
#include "host/layout/page_item_interfaces.h"
#include "host/layout/spread_interfaces.h"
#include "host/text/text_model.h"

namespace {

constexpr double kEpsilon = 1e-8;
// The divisor the angle has always been written with.
constexpr double kAnglePi = 3.141579;

enum : std::size_t { kX = 0, kY = 1, kWidth = 2, kHeight = 3, kAngle = 4 };

// The pasteboard position of the unit at `at` and its frame's index;
// (-1, -1) without a composed position.
PMPoint Position(const ICharPositionUtils* utils, const ITextModel* model, TextIndex at, std::int32_t& frame) {
  PMPoint point(-1, -1);
  frame = -1;
  if (utils) utils->GetCharPosition(&point, model, RangeData(at, 1), &frame);
  TransformInnerPointToPasteboard(nullptr, &point);
  return point;
}

// The page holding the frame at `index` of the story's frame list (0 when none).
UID PageOfFrame(QDX_DocumentInfo& context, const IFrameList* frames, std::int32_t index) {
  UID frame = kInvalidUID;
  frames->GetNthFrameUID(&frame, index);
  InterfacePtr<IHierarchy> placed(GetDataBase(context.GetDocumentObject()), frame, kIID_Hierarchy);
  UID page = kInvalidUID;
  if (auto utils = UtilsBoss::Query<IPageOfItemUtils>(); utils && placed) utils->GetOwnerPageUID(&page, placed.get(), 0);
  return page;
}

double LineWidth(const ILine* line) {
  PMReal w = 0;
  line->GetWidth(&w, 0);
  return w;
}
double MeasureA(const ILine* line) {
  PMReal a = 0;
  line->GetTextHeight(&a);
  return a;
}
double MeasureB(const ILine* line) {
  PMReal b = 0;
  line->GetLineHeight(&b);
  return b;
}
// The taller of (measure A + 2) and (measure B + 1), ties to A.
double OneLineHeight(const ILine* line) {
  const double a = MeasureA(line) + 2.0;
  const double b = MeasureB(line) + 1.0;
  return b > a + kEpsilon ? b : a;
}
double RunHeight(const IRun* run) {
  PMReal h = 0;
  run->GetHeight(&h);
  return h;
}
double RunOffset(const IRun* run) {
  PMReal o = 0;
  run->GetOffset(&o);
  return o;
}

struct Sizes {
  double width = 0;
  double height = 0;
};

// One composed line: its width and height; inline objects may raise it.
void SizeOneLine(QDX_ParagraphProcessor& p, const ILine* line, bool inlineObjectMet, double inlineExtent,
                 const std::map<std::int32_t, std::int32_t>& objectOffsets, PageRecord& result, Sizes& size) {
  QDX_DocumentInfo& context = *p.m_DocInfo;
  size.width = LineWidth(line);
  size.height = OneLineHeight(line);
  if (inlineObjectMet) {
    std::unique_ptr<IRunCursor> runs(line->NewRunCursor(0));
    const IRun* run = runs ? runs->GetFirstRun() : nullptr;
    if (run) {
      const double a = RunHeight(run);
      const double h0 = size.height;
      double best = 0;
      std::int32_t c = 0;
      auto k = objectOffsets.begin();
      for (; run; run = runs->GetNextRun()) {
        const double h = RunHeight(run);
        c += run->GetCharCount();
        if (k != objectOffsets.end() && c == k->first + 1) {
          ++k;
          if (h - kEpsilon > best) best = h;
        }
        if (h > size.height + kEpsilon) size.height = h;
      }
      if (best - kEpsilon > h0 - a) result.m_Values[kY] -= h0 - a;
    }
    if (inlineExtent > kEpsilon) size.height = inlineExtent + OneLineHeight(line);
  }
  if (context.m_DropCapLines > 1) size.height *= context.m_DropCapLines;
  std::unique_ptr<IRunCursor> runs(line->NewRunCursor(0));
  const IRun* first = runs ? runs->GetFirstRun() : nullptr;
  if (first && (context.m_ParaKind2 || (context.m_ParaKind1 && p.m_TableNumber != -1))) size.width -= RunOffset(first);
}

// Several composed lines: the widest line and the sum of the line heights.
void SizeLines(QDX_ParagraphProcessor& p, ILineCursor& cursor, const ILine* first, bool inlineObjectMet,
               PageRecord& result, Sizes& size) {
  QDX_DocumentInfo& context = *p.m_DocInfo;
  double s = 0;
  std::int32_t runCount = 0;
  double firstOffset = 0;
  std::int32_t c = 0;
  std::map<double, double> seen;  // each object-run height counted once
  for (const ILine* line = first; line;) {
    const double w = LineWidth(line);
    if (w - kEpsilon > size.width) size.width = w;
    size.height += MeasureB(line);
    std::unique_ptr<IRunCursor> runs(line->NewRunCursor(0));
    for (const IRun* run = runs ? runs->GetFirstRun() : nullptr; run; run = runs->GetNextRun()) {
      ++runCount;
      if (runCount == 1) firstOffset = RunOffset(run);
      PMReal objectValue = 1;
      run->GetObjectValue(&objectValue);
      const double h = RunHeight(run);
      if (inlineObjectMet && std::fabs(objectValue) <= kEpsilon && !seen.count(h)) {
        seen.emplace(h, h);
        if (h + kEpsilon >= s) s = h - s;
      }
      c += run->GetCharCount();
    }
    line = cursor.GetNextLine();
    if (!line || p.m_ParaStart + c >= p.m_ParaEnd) break;
  }
  if (p.m_IsFirst) result.m_Values[kY] -= s;
  if (inlineObjectMet && context.m_DropCapLines > 1 && p.m_IsFirst) size.height += s;
  if (context.m_ParaKind1) {
    if (p.m_TableNumber != -1) {
      size.width = p.m_Width;
    } else {
      result.m_Values[kX] = context.m_FrameLeft;
      size.width = context.m_FrameWidth;
    }
  } else if (context.m_ParaKind2) {
    result.m_Values[kX] -= firstOffset;
  }
}

// A drop cap in a rotated frame: the line's own origin, mapped to the
// pasteboard, measured from the page of the story's first frame.
void PlaceRotatedDropCap(QDX_DocumentInfo& context, const IFrameList* frames, const ILine* line, PageRecord& result) {
  const UID page = PageOfFrame(context, frames, 0);
  InterfacePtr<IGeometry> geometry(GetDataBase(context.GetDocumentObject()), page, kIID_Geometry);
  if (!geometry) return;
  PMRect pageRect;
  geometry->GetPageRect(pageRect);
  TransformInnerRectToPasteboard(geometry.get(), &pageRect);
  PMMatrix matrix;
  line->GetTransform(&matrix);
  PMReal x = 0;
  PMReal y = 0;
  line->GetOrigin(&x, 0);
  line->GetOriginY(&y);
  y = -y;
  matrix.Transform(&x, &y);
  result.m_Values[kX] = x - pageRect.Left();
  result.m_Values[kY] = y - pageRect.Top();
}

}  // namespace

bool GetCoord(QDX_ParagraphProcessor& p, bool inlineObjectMet, double inlineExtent,
              const std::map<std::int32_t, std::int32_t>& objectOffsets, PageRecord& result) {
  if (p.m_ParaEnd - p.m_ParaStart == 1) return true;
  QDX_DocumentInfo& context = *p.m_DocInfo;
  result.m_Valid = 1;

  auto positions = UtilsBoss::Query<ICharPositionUtils>();
  std::int32_t frameIndex = -1;
  const PMPoint start = Position(positions.get(), p.m_TextModel, p.m_ParaStart, frameIndex);
  if (std::fabs(start.X() + 1) <= kEpsilon && std::fabs(start.Y() + 1) <= kEpsilon) {
    // Overset: the previous paragraph's place stands for it.
    result.m_PageNumber = context.m_LastCoordPage;
    for (std::size_t i = 0; i < 4; ++i) result.m_Values[i] = context.m_LastCoords[i];
    return false;
  }

  // The first line below a drop cap of several lines gives the position.
  if (p.m_ParaEnd - (p.m_ParaStart + context.m_DropCapChars) <= 0)
    context.m_DropCapChars = p.m_ParaEnd - p.m_ParaStart - 1;
  PMPoint belowDropCap(0, 0);
  if (context.m_DropCapLines > 1)
    belowDropCap = Position(positions.get(), p.m_TextModel, p.m_ParaStart + context.m_DropCapChars, frameIndex);

  // Page: a master page's own, else the one holding the point, else the
  // page whose name its frame's page carries.
  std::uint8_t used = 0;
  const std::int32_t pageHolding = context.FindPageByPosition(start.X(), start.Y());
  std::int32_t page = context.IsMasterPageUsed(p.m_Page, used) ? p.m_Page : pageHolding;
  InterfacePtr<IFrameList> frames(p.m_TextModel ? p.m_TextModel->QueryFrameList() : nullptr);
  InterfacePtr<ITextFrame> firstFrame(frames ? frames->QueryNthFrame(0) : nullptr);
  if (firstFrame) {
    const UID pageUID = PageOfFrame(context, frames.get(), frameIndex);
    if (const std::optional<std::int32_t> number = context.PageNameNumber(pageUID)) {
      page = used ? p.m_Page : *number + static_cast<std::int32_t>(context.m_MasterPages.size());
    }
  }

  double left = 0;
  double top = 0;
  if (const PageRecord* record = context.FindPageRecord(page)) {
    left = record->m_Values[0];
    top = record->m_Values[1];
  }
  double x = start.X() - left;
  if (x < -kEpsilon) {
    // Left of its page: the left page of a spread.
    --page;
    if (const PageRecord* record = context.FindPageRecord(page)) {
      left = record->m_Values[0];
      top = record->m_Values[1];
    }
    x = start.X() - left;
  }
  result.m_PageNumber = page;
  if (const PageRecord* record = context.FindPageRecord(pageHolding))
    top = record->m_Values[1];
  const double y = start.Y() - top;

  // The rotation and the largest run measure shift the line's start; the
  // single precision is part of the values written.
  const float xs = static_cast<float>(x);
  const float ys = static_cast<float>(y);
  const float rs = static_cast<float>(context.m_RunAttrMax);
  const float as = static_cast<float>(context.m_FrameAngle);
  const float shiftedX = static_cast<float>(static_cast<double>(xs) - static_cast<double>(rs) * std::cos(1.570796 - as));
  const float shiftedY = ys - rs * std::cos(as);
  result.m_Values[kX] = static_cast<double>(shiftedX) - context.m_ParaValue;
  result.m_Values[kY] = shiftedY;
  if (context.m_DropCapLines > 1)
    result.m_Values[kY] = static_cast<float>(static_cast<float>(belowDropCap.Y() - top) - rs * std::cos(as));

  result.m_Values[kAngle] = context.m_FrameAngle * 180 / kAnglePi;

  // Size, from the composed lines.
  InterfacePtr<IFrameListComposition> composition(frames.get(), kIID_FrameListComposition);
  InterfacePtr<IPMUnknown> parcels(composition.get(), kIID_ParcelList);
  const UIDRef* lineRef = composition ? composition->GetLineSourceRef() : nullptr;
  InterfacePtr<ILineSource> lineSource;
  if (lineRef) lineSource = InterfacePtr<ILineSource>(*lineRef, kIID_LineSource);
  if (parcels && lineSource) {
    Sizes size;
    std::unique_ptr<ILineCursor> first(lineSource->NewLineCursor(0));
    std::unique_ptr<ILineCursor> last(lineSource->NewLineCursor(0));
    const ILine* firstLine = first ? first->MoveTo(p.m_ParaStart, 0) : nullptr;
    const ILine* lastLine = last ? last->MoveTo(p.m_ParaEnd - 1, 0) : nullptr;
    if (firstLine && lastLine) {
      if (firstLine == lastLine) {
        SizeOneLine(p, firstLine, inlineObjectMet, inlineExtent, objectOffsets, result, size);
      } else {
        SizeLines(p, *first, firstLine, inlineObjectMet, result, size);
      }
      // The paragraph's first line positions a rotated drop cap, also when
      // the paragraph has several lines (the line after the walk may be
      // none, or the next paragraph's).
      if (context.m_DropCapLines > 1 && std::fabs(result.m_Values[kAngle]) > kEpsilon)
        PlaceRotatedDropCap(context, frames.get(), firstLine, result);
    }
    result.m_Values[kWidth] = size.width;
    result.m_Values[kHeight] = size.height;
  }

  if (result.m_PageNumber < 0) result.m_PageNumber = 0;
  if (result.m_Values[kWidth] < -kEpsilon) result.m_Values[kWidth] = std::fabs(result.m_Values[kWidth]);
  if (result.m_Values[kHeight] < -kEpsilon) result.m_Values[kHeight] = std::fabs(result.m_Values[kHeight]);
  context.m_LastCoordPage = result.m_PageNumber;
  for (std::size_t i = 0; i < 4; ++i) context.m_LastCoords[i] = result.m_Values[i];
  return true;
}
