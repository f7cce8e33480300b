// Spreads, pages, master spreads, layers, frames and their geometry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "host/core/class_ids.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/layout/measurement_units.h"
#include "host/layout/page_geometry.h"
#include "host/layout/page_item_interfaces.h"
#include "host/layout/spread_interfaces.h"
#include "host/session/session.h"
#include "host/session/session_interfaces.h"
#include "host/text/story_kind.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;

// Every page here has this inner rectangle. Pages therefore differ in place through their own and
// their spread's matrices, which is what the pasteboard checks measure.
constexpr PMRect kLetter(0, 0, 612, 792);

// Two document spreads (the second turned a quarter, two pages), a two-page
// master spread, two layers (one hidden), a story threaded over two frames,
// a frame on a pasteboard, a hidden group holding a frame, a frame whose
// content reference names a graphic, and a frame on a master page.
struct LayoutDocument {
  DocumentBuilder b;
  UID master{}, masterLeft{}, masterRight{};
  UID spread1{}, spread2{}, page1{}, page2{}, page3{};
  UID textLayer{}, notesLayer{};
  UID threaded{}, frame1{}, frame2{}, pasteboardStory{}, pasteboardFrame{};
  UID skippedStory{}, group{}, groupedFrame{}, graphic{}, masterStory{}, masterFrame{};

  LayoutDocument() {
    // The master spread is moved up by 2000, clear of the first document spread. Its left page is
    // shifted by -612, so the two pages meet at x = 0 and cover -612 to 0 and 0 to 612.
    master = b.MasterSpread(u"A-Master", PMMatrix::Translation(0, -2000));
    masterLeft = b.Page(master, kLetter, PMMatrix::Translation(-612, 0));
    masterRight = b.Page(master, kLetter);
    spread1 = b.Spread();
    // The last two arguments are the master spread and the index of the page in it: page 1 follows
    // index 1, page 2 index 0, and page 3 is given no master.
    page1 = b.Page(spread1, kLetter, {}, master, 1);
    // The order of the two matrices matters: the spread is turned about its own origin first and
    // moved afterwards, so its origin ends at exactly (2000, 1000). Moving first would swing the
    // offset round as well.
    spread2 = b.Spread(PMMatrix::Rotation(std::numbers::pi / 2).Then(PMMatrix::Translation(2000, 1000)));
    page2 = b.Page(spread2, kLetter, PMMatrix::Translation(-612, 0), master, 0);
    page3 = b.Page(spread2, kLetter);
    b.Get<LayoutPageRecord>(page3).display_name = u"iii";
    b.Get<LayoutPageRecord>(page1).kind = 3;  // a stored kind wins
    textLayer = b.Layer(u"Text");
    notesLayer = b.Layer(u"Notes", false);

    // One story flows through two frames on different spreads, one upright and one turned, so the
    // same text is reached under two different mappings.
    threaded = b.Story().Para(u"one two three four", b.BasicParagraph()).Uid();
    frame1 = b.Frame(threaded, page1, PMRect(72, 72, 540, 720), {}, textLayer);
    frame2 = b.Frame(threaded, page2, PMRect(0, 0, 200, 100), PMMatrix::Translation(-540, 50), textLayer);
    // The graphic is stored as a plain page item record rather than through Frame, since it has no
    // story. Its page and layer are therefore set by hand, and frame1 then names it as content.
    FrameRecord art;
    art.bounds = PMRect(0, 0, 10, 20);
    art.transform = PMMatrix::Translation(100, 100);
    art.page = page1;
    art.layer = textLayer;
    graphic = b.Object(kClass_PageItem, art);
    b.Get<FrameRecord>(frame1).content = graphic;

    pasteboardStory = b.Story().Para(u"aside", b.BasicParagraph()).Uid();
    // The spread's UID stands where a page's would: a frame on the pasteboard has its spread as
    // owner.
    pasteboardFrame = b.Frame(pasteboardStory, spread1, PMRect(0, 0, 50, 50), PMMatrix::Translation(700, 0),
                              notesLayer);

    skippedStory = b.Story().Para(u"skip", b.BasicParagraph()).Uid();
    b.Get<StoryRecord>(skippedStory).kind_id = kStoryKind_Skipped;
    FrameRecord g;
    g.bounds = PMRect(0, 0, 300, 300);
    // The group takes over its page's matrix, so its inner coordinates agree with those of page 3.
    g.transform = b.Get<LayoutPageRecord>(page3).transform;
    g.page = page3;
    g.layer = notesLayer;
    g.hidden = true;
    group = b.Object(kClass_PageItem, g);
    // This frame gets neither a page nor a layer nor a hidden mark of its own. Whatever the tests
    // expect for those three can be found only by going up to the group.
    groupedFrame = b.Frame(skippedStory, kInvalidUID, PMRect(10, 10, 100, 100));
    b.Get<FrameRecord>(groupedFrame).parent = group;

    masterStory = b.Story().Para(u"folio", b.BasicParagraph()).Uid();
    masterFrame = b.Frame(masterStory, masterRight, PMRect(0, 760, 612, 792), {}, textLayer);
  }
};

// Compares edges with a tolerance because a turn by pi / 2 in floating point leaves tiny
// remainders: the cosine is about 6e-17, not 0.
void ExpectRect(const PMRect& r, PMReal left, PMReal top, PMReal right, PMReal bottom) {
  EXPECT_NEAR(r.Left(), left, 1e-9);
  EXPECT_NEAR(r.Top(), top, 1e-9);
  EXPECT_NEAR(r.Right(), right, 1e-9);
  EXPECT_NEAR(r.Bottom(), bottom, 1e-9);
}

class Layout : public hosttest::HostFixture {
 protected:
  // The fixture document is a member with its own constructor, so its UIDs are set before it is
  // opened here. Tests may change the open document freely, as each test gets a new one.
  Layout() {
    doc = &fixture.b.Open(session);
    db = doc->GetDataBase();
  }
  // Asks an object for an interface by the type's default ID. The pointer is empty when the object
  // does not answer it, and several tests rely on that to show that an interface is absent.
  template <class T>
  InterfacePtr<T> Get(UID uid) {
    return InterfacePtr<T>(db, uid, T::kDefaultIID);
  }
  InterfacePtr<IHierarchy> Hierarchy(UID uid) { return Get<IHierarchy>(uid); }

  LayoutDocument fixture;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
};

TEST(LayoutFile, BuiltSavedAndReopenedIsIdentical) {
  // The process ID in the name keeps test processes running at the same time out of each other's
  // files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qdxhost-layout-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The session lives in an inner scope, so it and its documents are gone before the directory
    // is removed.
    Session session;
    const LayoutDocument fixture;
    // One built value serves both as the content of the new document and as the reference for the
    // reopened one.
    const DocumentData built = fixture.b.Build();
    Document& original = session.NewDocument(built, u"Layout.indd");
    ASSERT_EQ(session.SaveDocumentAs(original, IDFile((dir / "a.indd").string())), kSuccess);
    std::string error;
    Document* reopened = session.OpenDocument(IDFile((dir / "a.indd").string()), &error);
    ASSERT_NE(reopened, nullptr) << error;
    EXPECT_EQ(reopened->Data(), built);
    // Equal data alone would not show that writing is repeatable. Saving the reopened document
    // again and comparing the two files byte for byte does.
    ASSERT_EQ(session.SaveDocumentAs(*reopened, IDFile((dir / "b.indd").string())), kSuccess);
    // Binary mode keeps the library from translating line ends, which could hide a difference on
    // some platforms.
    auto read = [](const std::filesystem::path& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(dir / "a.indd"), read(dir / "b.indd"));
  }
  std::filesystem::remove_all(dir);
}

TEST_F(Layout, SpreadListsAndSpreadsGiveTheirPagesInOrder) {
  InterfacePtr<ISpreadList> spreads(doc->GetDataBase(), db->GetRootUID(), kIID_SpreadList);
  ASSERT_TRUE(spreads);
  // The master spread is not counted among the document spreads; it has a list of its own, checked
  // below.
  ASSERT_EQ(spreads->GetSpreadCount(), 2);
  EXPECT_EQ(spreads->GetNthSpreadUID(0), fixture.spread1);
  EXPECT_EQ(spreads->GetNthSpreadUID(1), fixture.spread2);
  // An index just past the end and a negative one both give the invalid UID instead of failing.
  EXPECT_EQ(spreads->GetNthSpreadUID(2), kInvalidUID);
  EXPECT_EQ(spreads->GetNthSpreadUID(-1), kInvalidUID);

  auto masters = Get<IMasterSpreadList>(db->GetRootUID());
  ASSERT_TRUE(masters);
  ASSERT_EQ(masters->GetMasterSpreadCount(), 1);
  EXPECT_EQ(masters->GetNthMasterSpreadUID(0), fixture.master);
  EXPECT_EQ(masters->GetNthMasterSpreadUID(1), kInvalidUID);
  EXPECT_EQ(masters->QueryNthMasterSpread(1), nullptr);
  {
    InterfacePtr<IPMUnknown> nth(masters->QueryNthMasterSpread(0));
    InterfacePtr<IMasterSpreadName> name(nth, kIID_MasterSpreadName);
    ASSERT_TRUE(name);
    // The string starts with other text, so the check also shows that GetName replaces the content
    // and does not append to it.
    PMString text("None");
    name->GetName(text);
    EXPECT_EQ(text.GetUTF16(), u"A-Master");
  }
  // A document spread has no master-spread name.
  EXPECT_FALSE(Get<IMasterSpreadName>(fixture.spread1));

  struct Case {
    UID spread;
    std::vector<UID> pages;
  };
  // Master and document spreads answer the same interface. The order within each list is the order
  // in which the builder added the pages.
  for (const Case& c : {Case{fixture.master, {fixture.masterLeft, fixture.masterRight}},
                        Case{fixture.spread1, {fixture.page1}},
                        Case{fixture.spread2, {fixture.page2, fixture.page3}}}) {
    auto spread = Get<ISpread>(c.spread);
    ASSERT_TRUE(spread) << c.spread;
    ASSERT_EQ(spread->GetNumPages(), static_cast<std::int32_t>(c.pages.size()));
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      const auto n = static_cast<std::int32_t>(i);
      EXPECT_EQ(spread->GetNthPageUID(n), c.pages[i]);
      InterfacePtr<IGeometry> page(spread->QueryNthPage(n));
      ASSERT_TRUE(page);
      EXPECT_EQ(GetUID(page), c.pages[i]);
    }
    // The page count itself is the first index out of range. The UID form answers with the invalid
    // UID there, the query form with null.
    EXPECT_EQ(spread->GetNthPageUID(spread->GetNumPages()), kInvalidUID);
    EXPECT_EQ(spread->QueryNthPage(spread->GetNumPages()), nullptr);
  }
}

TEST_F(Layout, PagesKnowTheirMasters) {
  struct Case {
    UID page;
    bool16 has;
    UID master;
    std::int32_t index;
  };
  // Page 2 has a real index of 0, and page 3, without a master, answers 0 too. A caller must ask
  // HasMaster before it uses the index.
  for (const Case& c : {Case{fixture.page1, kTrue, fixture.master, 1}, Case{fixture.page2, kTrue, fixture.master, 0},
                        Case{fixture.page3, kFalse, kInvalidUID, 0}}) {
    auto pm = Get<IPageMaster>(c.page);
    ASSERT_TRUE(pm);
    EXPECT_EQ(pm->HasMaster(), c.has) << c.page;
    EXPECT_EQ(pm->GetMasterSpreadUID(), c.master) << c.page;
    EXPECT_EQ(pm->GetMasterIndex(), c.index) << c.page;
  }
}

TEST_F(Layout, PageNamesNumbersAndKinds) {
  auto names = Get<IPageNames>(db->GetRootUID());
  ASSERT_TRUE(names);
  struct Case {
    UID page;
    std::u16string display;
    std::u16string number;
    std::int32_t kind;
  };
  // In both two-page spreads the left page has kind 1 and the right page kind 2. Anything that is
  // not a page, spreads included, has kind 0.
  const Case cases[] = {
      {fixture.masterLeft, u"A-Master", u"1", 1},  // a master page: its master spread's name
      {fixture.masterRight, u"A-Master", u"2", 2},
      {fixture.page1, u"1", u"1", 3},               // document pages count from 1 after the masters
      {fixture.page2, u"2", u"2", 1},
      {fixture.page3, u"iii", u"3", 2},             // a stored display name; the number stays absolute
      {fixture.spread1, u"PB: 1", u"1", 0},         // a spread stands for its pasteboard
      {fixture.master, u"PB: A-Master", u"1", 0},
      {fixture.frame1, u"", u"", 0},                // no page
      {kInvalidUID, u"", u"", 0},
      {9999, u"", u"", 0},
  };
  for (const Case& c : cases) {
    // Both strings hold old text at first, so the rows with empty names prove that the call clears
    // its output even for a UID that names no page or no object.
    PMString display("stale"), number("stale");
    names->GetPageName(c.page, display, 0, 1, 0, 0);
    // The fifth argument chooses the form: 0 gives the display name, 2 the number. Page 3 shows
    // the difference with "iii" against "3".
    names->GetPageName(c.page, number, 0, 1, 2, 0);
    EXPECT_EQ(display.GetUTF16(), c.display) << c.page;
    EXPECT_EQ(number.GetUTF16(), c.number) << c.page;
    EXPECT_EQ(names->GetPageKind(c.page), c.kind) << c.page;
  }
  // The display form of a master page is exactly the master spread's name.
  PMString masterName;
  Get<IMasterSpreadName>(fixture.master)->GetName(masterName);
  PMString pageName;
  names->GetPageName(fixture.masterRight, pageName, 0, 1, 0, 0);
  EXPECT_EQ(pageName.GetUTF16(), masterName.GetUTF16());
}

TEST_F(Layout, PageBoundsUnderTheirMatricesAndARotatedSpread) {
  struct Case {
    UID page;
    PMRect pasteboard;
  };
  // The second spread is turned a quarter (x' = y, y' = -x) and moved to (2000, 1000).
  const Case cases[] = {
      {fixture.masterLeft, {-612, -2000, 0, -1208}},
      {fixture.masterRight, {0, -2000, 612, -1208}},
      {fixture.page1, {0, 0, 612, 792}},
      {fixture.page2, {2000, 1000, 2792, 1612}},
      {fixture.page3, {2000, 388, 2792, 1000}},
  };
  for (const Case& c : cases) {
    auto geometry = Get<IGeometry>(c.page);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(*geometry->GetInnerRect(), kLetter);
    PMRect page;
    // GetPageRect answers in the page's inner coordinates, here the same as the inner rectangle.
    // The next call maps it to the pasteboard in place.
    geometry->GetPageRect(page);
    EXPECT_EQ(page, kLetter);
    TransformInnerRectToPasteboard(geometry, &page);
    ExpectRect(page, c.pasteboard.Left(), c.pasteboard.Top(), c.pasteboard.Right(), c.pasteboard.Bottom());
    // The same through the matrix.
    const PMMatrix m = InnerToPasteboardMatrix(geometry);
    PMPoint lt = m.Transformed(kLetter.LeftTop());
    PMPoint probe = kLetter.LeftTop();
    TransformInnerPointToPasteboard(geometry, &probe);
    // Compared exactly, without a tolerance: mapping a point directly and through the matrix must
    // give the very same values.
    EXPECT_EQ(probe, lt);
  }
  // Page 3's left-top corner lies at the spread's origin; its right-top corner 612 points up.
  auto geometry = Get<IGeometry>(fixture.page3);
  PMPoint rt = kLetter.RightTop();
  TransformInnerPointToPasteboard(geometry, &rt);
  EXPECT_NEAR(rt.x, 2000, 1e-9);
  EXPECT_NEAR(rt.y, 388, 1e-9);
}

TEST_F(Layout, WithoutAGeometryTheMappingsAreTheIdentity) {
  PMPoint p(12.5, -3);
  // A missing geometry leaves the values as they are. That matters to callers that look up a
  // geometry and pass on an empty result.
  TransformInnerPointToPasteboard(nullptr, &p);
  EXPECT_EQ(p, PMPoint(12.5, -3));
  PMRect r(1, 2, 3, 4);
  TransformInnerRectToPasteboard(nullptr, &r);
  EXPECT_EQ(r, PMRect(1, 2, 3, 4));
  EXPECT_EQ(InnerToPasteboardMatrix(nullptr), PMMatrix());
  // A null point or rectangle is accepted as well, and the call has nothing to change. These two
  // lines pass if they return.
  TransformInnerPointToPasteboard(nullptr, nullptr);
  TransformInnerRectToPasteboard(Get<IGeometry>(fixture.page1), nullptr);
}

TEST_F(Layout, FrameCornersOnARotatedSpread) {
  auto geometry = Get<IGeometry>(fixture.frame2);
  ASSERT_TRUE(geometry);
  const PMRect inner = *geometry->GetInnerRect();
  EXPECT_EQ(inner, PMRect(0, 0, 200, 100));
  // The frame sits at (-540, 50) in the spread: pasteboard (2000 + y, 1000 + 540 - x).
  struct Corner {
    PMPoint inner;
    PMPoint pasteboard;
  };
  // Traced for the right-top corner: (200, 0) moves to (-340, 50) in the spread, then x' = 2000 +
  // 50 = 2050 and y' = 1000 + 340 = 1340. After the turn the frame's width runs upward on the
  // pasteboard.
  for (const Corner& c : {Corner{inner.LeftTop(), {2050, 1540}}, Corner{inner.RightTop(), {2050, 1340}},
                          Corner{inner.LeftBottom(), {2150, 1540}}, Corner{inner.RightBottom(), {2150, 1340}}}) {
    PMPoint p = c.inner;
    TransformInnerPointToPasteboard(geometry, &p);
    EXPECT_NEAR(p.x, c.pasteboard.x, 1e-9);
    EXPECT_NEAR(p.y, c.pasteboard.y, 1e-9);
  }
  // The inner rectangle is a copy: the pointer keeps its value while the data changes.
  const PMRect* held = geometry->GetInnerRect();
  doc->Edit().Get<FrameRecord>(fixture.frame2)->bounds = PMRect(0, 0, 1, 1);
  // The held pointer is read before GetInnerRect is called again. The test shows that an edit
  // alone does not change it, but says nothing about its value after the second call.
  EXPECT_EQ(*held, PMRect(0, 0, 200, 100));
  EXPECT_EQ(*geometry->GetInnerRect(), PMRect(0, 0, 1, 1));
}

TEST_F(Layout, FramesHierarchyContentReferenceAndTheirPlaces) {
  auto pageOf = UtilsBoss::Query<IPageOfItemUtils>();
  auto layerOf = UtilsBoss::Query<ILayerUtils>();
  auto hidden = UtilsBoss::Query<IHiddenItemUtils>();
  ASSERT_TRUE(pageOf && layerOf && hidden);
  struct Case {
    UID item;
    UID page;
    UID layer;
    std::int16_t hidden;
  };
  // The hidden column follows the item and its group, not the layer: pasteboardFrame lies on the
  // hidden Notes layer and still expects 0, while groupedFrame expects 1 because its group is
  // hidden.
  const Case cases[] = {
      {fixture.frame1, fixture.page1, fixture.textLayer, 0},
      {fixture.frame2, fixture.page2, fixture.textLayer, 0},
      {fixture.graphic, fixture.page1, fixture.textLayer, 0},
      {fixture.pasteboardFrame, fixture.spread1, fixture.notesLayer, 0},  // on the pasteboard: the spread
      {fixture.group, fixture.page3, fixture.notesLayer, 1},
      {fixture.groupedFrame, fixture.page3, fixture.notesLayer, 1},      // all from its group
      {fixture.masterFrame, fixture.masterRight, fixture.textLayer, 0},
  };
  for (const Case& c : cases) {
    auto h = Hierarchy(c.item);
    ASSERT_TRUE(h) << c.item;
    // 77 is a start value that no row expects, so an output left unwritten shows up as a mismatch.
    UID page = 77, layer = 77;
    pageOf->GetOwnerPageUID(&page, h, 0);
    layerOf->GetLayerUID(&layer, h);
    EXPECT_EQ(page, c.page) << c.item;
    EXPECT_EQ(layer, c.layer) << c.item;
    const UIDRef ref(db, c.item);
    EXPECT_EQ(hidden->IsHidden(&ref), c.hidden) << c.item;
  }
  UID none = 77;
  // Without a hierarchy both lookups still write their output, as the invalid UID; the old value
  // must not remain. A null item counts as not hidden.
  pageOf->GetOwnerPageUID(&none, nullptr, 0);
  EXPECT_EQ(none, kInvalidUID);
  none = 77;
  layerOf->GetLayerUID(&none, nullptr);
  EXPECT_EQ(none, kInvalidUID);
  EXPECT_EQ(hidden->IsHidden(nullptr), 0);
  // Here the output pointer is null and the hierarchy is real; the call must simply return.
  pageOf->GetOwnerPageUID(nullptr, Hierarchy(fixture.frame1), 0);

  // The grouped frame's hierarchy leads to its group, which has a geometry.
  {
    InterfacePtr<IPMUnknown> other(Hierarchy(fixture.groupedFrame)->QueryOther());
    ASSERT_TRUE(other);
    EXPECT_EQ(GetUID(other), fixture.group);
    InterfacePtr<IGeometry> g(other, kIID_Geometry);
    ASSERT_TRUE(g);
    EXPECT_EQ(*g->GetInnerRect(), PMRect(0, 0, 300, 300));
  }
  // A frame without a parent has nothing above it. Its content reference does not count as a
  // parent.
  EXPECT_EQ(Hierarchy(fixture.frame1)->QueryOther(), nullptr);

  // Only a frame with a content reference answers 0xB302.
  auto content = Get<IFrameContentRef>(fixture.frame1);
  ASSERT_TRUE(content);
  EXPECT_EQ(*content->GetUIDPtr(), fixture.graphic);
  EXPECT_FALSE(Get<IFrameContentRef>(fixture.frame2));

  // Layers.
  struct LayerCase {
    UID layer;
    std::u16string name;
    bool16 shown;
  };
  for (const LayerCase& c : {LayerCase{fixture.textLayer, u"Text", kTrue}, LayerCase{fixture.notesLayer, u"Notes", kFalse}}) {
    auto l = Get<ILayer>(c.layer);
    ASSERT_TRUE(l);
    PMString name;
    l->GetName(name);
    EXPECT_EQ(name.GetUTF16(), c.name);
    EXPECT_EQ(l->IsShown(), c.shown);
  }
}

// What the stories walk asks of a frame: through its hierarchy the page
// holding it, that page's name and kind, and the page's rectangle on the
// pasteboard.
TEST_F(Layout, FromAFrameToItsPageNameKindAndRectangle) {
  auto pageOf = UtilsBoss::Query<IPageOfItemUtils>();
  auto names = Get<IPageNames>(db->GetRootUID());
  struct Case {
    UID frame;
    std::u16string name;
    std::int32_t kind;
    std::optional<PMRect> pageRect;  // none: the frame lies on a pasteboard
  };
  const Case cases[] = {
      {fixture.frame1, u"1", 3, PMRect(0, 0, 612, 792)},
      {fixture.frame2, u"2", 1, PMRect(2000, 1000, 2792, 1612)},
      {fixture.groupedFrame, u"iii", 2, PMRect(2000, 388, 2792, 1000)},
      {fixture.masterFrame, u"A-Master", 2, PMRect(0, -2000, 612, -1208)},
      {fixture.pasteboardFrame, u"PB: 1", 0, std::nullopt},
  };
  // The steps depend on each other: the owner's UID found through the hierarchy is the key for the
  // name, the kind and the geometry.
  for (const Case& c : cases) {
    UID page = kInvalidUID;
    pageOf->GetOwnerPageUID(&page, Hierarchy(c.frame), 0);
    PMString name;
    names->GetPageName(page, name, 0, 1, 0, 0);
    EXPECT_EQ(name.GetUTF16(), c.name) << c.frame;
    EXPECT_EQ(names->GetPageKind(page), c.kind) << c.frame;
    // For a frame on the pasteboard the owner is a spread, which answers no geometry. An empty
    // pointer is thus how this walk learns that there is no page rectangle.
    auto geometry = Get<IGeometry>(page);
    EXPECT_EQ(static_cast<bool>(geometry), c.pageRect.has_value()) << c.frame;
    // EXPECT_EQ does not stop the test, so this also keeps a mismatch above from leading to the
    // use of an empty geometry or rectangle.
    if (!geometry || !c.pageRect) continue;
    PMRect r;
    geometry->GetPageRect(r);
    TransformInnerRectToPasteboard(geometry, &r);
    ExpectRect(r, c.pageRect->Left(), c.pageRect->Top(), c.pageRect->Right(), c.pageRect->Bottom());
  }
}

TEST_F(Layout, StoryKinds) {
  struct Case {
    UID story;
    std::uint32_t kind;
  };
  // The threaded story was given no kind and answers 0; the other answers the value stored in its
  // record.
  for (const Case& c : {Case{fixture.threaded, 0}, Case{fixture.skippedStory, kStoryKind_Skipped}}) {
    auto kind = Get<IStoryKind>(c.story);
    ASSERT_TRUE(kind);
    // The numeric kind is a second interface, asked for through the first one and not through the
    // database.
    InterfacePtr<IKindID> id(kind, kIID_KindID);
    ASSERT_TRUE(id);
    std::uint32_t value = 77;
    id->GetKindID(value);
    EXPECT_EQ(value, c.kind);
  }
  // Switching one interface off for one object leaves the others on it: the story still answers
  // IStoryKind.
  doc->SwitchOff(fixture.skippedStory, kIID_KindID);
  EXPECT_FALSE(Get<IKindID>(fixture.skippedStory));
  EXPECT_TRUE(Get<IStoryKind>(fixture.skippedStory));
}

TEST_F(Layout, InterfacesSwitchOffPerObjectAndPerClass) {
  // The switch applies to this object alone; frame2 has the same interface and keeps it.
  doc->SwitchOff(fixture.frame1, kIID_Hierarchy);
  EXPECT_FALSE(Hierarchy(fixture.frame1));
  EXPECT_TRUE(Hierarchy(fixture.frame2));
  // Switched off for a class, the interface is gone from each page. QueryNthPage returns a page's
  // geometry, so it gives null although the page is still in the spread. Frames belong to another
  // class and keep theirs.
  session.Classes().SwitchOff(kClass_Page, kIID_Geometry);
  EXPECT_FALSE(Get<IGeometry>(fixture.page1));
  EXPECT_EQ(Get<ISpread>(fixture.spread1)->QueryNthPage(0), nullptr);
  EXPECT_TRUE(Get<IGeometry>(fixture.frame1));
}

// Objects whose class claims a layout kind without its data answer nothing,
// and a cycle of parents ends.
TEST(LayoutHostile, WrongRecordsAndParentCyclesAreSafe) {
  Session session;
  DocumentBuilder b;
  // These three objects have the class of a page, a frame and a layer but carry a plain record.
  // Code that trusted the class would read data that is not there.
  const UID fakePage = b.Object(kClass_Page, PlainObjectRecord{});
  const UID fakeFrame = b.Object(kClass_TextFrame, PlainObjectRecord{});
  const UID fakeLayer = b.Object(kClass_Layer, PlainObjectRecord{});
  const UID spread = b.Spread();
  // The page list names the fake page and then the spread itself, so neither entry leads to a page
  // record.
  b.Get<SpreadRecord>(spread).pages = {fakePage, spread};
  FrameRecord a, c;
  const UID first = b.Object(kClass_TextFrame, a);
  const UID second = b.Object(kClass_TextFrame, c);
  // Each frame is the other's parent. A walk up the parents in search of a page, a layer or a
  // hidden mark would not end without a guard.
  b.Get<FrameRecord>(first).parent = second;
  b.Get<FrameRecord>(second).parent = first;
  b.Get<FrameRecord>(first).layer = fakeLayer;  // names no layer record
  Document& doc = b.Open(session);
  IDataBase* db = doc.GetDataBase();
  for (PMIID iid : {kIID_Geometry, kIID_PageMaster}) EXPECT_EQ(db->Instantiate(fakePage, iid), nullptr);
  for (PMIID iid : {kIID_Geometry, kIID_Hierarchy, kIID_FrameContentRef}) {
    EXPECT_EQ(db->Instantiate(fakeFrame, iid), nullptr);
  }
  EXPECT_EQ(db->Instantiate(fakeLayer, kIID_Layer), nullptr);
  {
    InterfacePtr<ISpread> s(db, spread, kIID_Spread);
    ASSERT_TRUE(s);
    // The count is the length of the stored list, bad entries included. Callers must therefore
    // expect null from QueryNthPage even for an index within the count.
    EXPECT_EQ(s->GetNumPages(), 2);
    EXPECT_EQ(s->QueryNthPage(0), nullptr);
    EXPECT_EQ(s->QueryNthPage(1), nullptr);
    InterfacePtr<IPageNames> names(db, db->GetRootUID(), kIID_PageNames);
    PMString name("x");
    names->GetPageName(fakePage, name);
    EXPECT_TRUE(name.IsEmpty());
    names->GetPageName(spread, name);
    // A spread's name is "PB: " and the name of a page in it. No page here has a name, so the
    // prefix stands alone.
    EXPECT_EQ(name.GetUTF16(), u"PB: ");

    InterfacePtr<IHierarchy> h(db, first, kIID_Hierarchy);
    ASSERT_TRUE(h);
    UID page = 77, layer = 77;
    UtilsBoss::Query<IPageOfItemUtils>()->GetOwnerPageUID(&page, h, 0);
    UtilsBoss::Query<ILayerUtils>()->GetLayerUID(&layer, h);
    EXPECT_EQ(page, kInvalidUID);
    // The frame does name a layer, but that object has no layer record, so the answer is the
    // invalid UID and not the stored one.
    EXPECT_EQ(layer, kInvalidUID);
    const UIDRef ref(db, first);
    EXPECT_EQ(UtilsBoss::Query<IHiddenItemUtils>()->IsHidden(&ref), 0);
  }
  // Checked after the inner scope has closed, when its interface pointers have released what they
  // held. Any reference still counted would come from a failed or cut-off lookup.
  EXPECT_EQ(session.LiveReferences(), 0);
}

TEST_F(Layout, UnitListAndPreferences) {
  InterfacePtr<IUnitList> units(GetExecutionContextSession(), kIID_UnitList);
  ASSERT_TRUE(units);
  ASSERT_EQ(units->GetUnitCount(), 5);
  struct Case {
    std::int32_t index;
    std::u16string name;
    PMReal of72Points;
  };
  // Each unit converts 72 points, which is one inch: 6 picas, 25.4 mm or 2.54 cm. The index is
  // what the preferences below store, so the order of the list matters.
  for (const Case& c : {Case{0, u"pt", 72}, Case{1, u"p", 6}, Case{2, u"in", 1}, Case{3, u"mm", 25.4},
                        Case{4, u"cm", 2.54}}) {
    InterfacePtr<IMeasurementUnit> unit(units->QueryUnit(c.index));
    ASSERT_TRUE(unit);
    PMString name;
    unit->GetName(name);
    EXPECT_EQ(name.GetUTF16(), c.name);
    EXPECT_NEAR(unit->PointsToUnit(72), c.of72Points, 1e-12);
  }
  EXPECT_EQ(units->QueryUnit(5), nullptr);
  EXPECT_EQ(units->QueryUnit(-1), nullptr);

  IPMUnknown* context = GetExecutionContextSession()->GetActiveContext();
  ASSERT_NE(context, nullptr);
  InterfacePtr<IUnitPrefs> prefs(InterfacePtr<IUnitPrefs>::Adopt(QueryPreferences(kIID_UnitPrefs, context)));
  ASSERT_TRUE(prefs);
  EXPECT_EQ(prefs->GetHorizontalUnitIndex(), 0);
  EXPECT_EQ(prefs->GetVerticalUnitIndex(), 0);
  // The same preferences object is asked before and after the change, so it must read the policies
  // at each call and not keep a copy. Indexes 2 and 3 are inches and millimetres, which also shows
  // that the two directions are independent.
  session.Policies().horizontalUnit = 2;
  session.Policies().verticalUnit = 3;
  EXPECT_EQ(prefs->GetHorizontalUnitIndex(), 2);
  EXPECT_EQ(prefs->GetVerticalUnitIndex(), 3);
  // A null context still yields preferences.
  InterfacePtr<IUnitPrefs> fromNull(InterfacePtr<IUnitPrefs>::Adopt(QueryPreferences(kIID_UnitPrefs, nullptr)));
  EXPECT_TRUE(fromNull);

  // With its class switched off, the inch unit answers null at index 2, an index that is otherwise
  // in range. Callers must check the result even after comparing with the count.
  session.Classes().SwitchOff(kClass_UnitInches, kIID_MeasurementUnit);
  EXPECT_EQ(units->QueryUnit(2), nullptr);
}

}  // namespace
