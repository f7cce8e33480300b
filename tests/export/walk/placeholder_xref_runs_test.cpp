// Placeholder and reference-point runs as their processors write them, and
// the look-ups the paragraph walk recognises positions with.
#include <gtest/gtest.h>

#include "export/walk/object_maps.h"
#include "export/walk/qdx_holder_processor.h"
#include "export/walk/qdx_xref_processor.h"
#include "tests/export/walk/container_tree.h"

namespace {

using Attrs = std::map<std::u16string, std::u16string>;
using Record = std::map<std::string, std::u16string>;

// The object maps are globals that the processors read, so they are cleared before and after each
// test; otherwise a UID set in one test would turn up in the next. The context has no document,
// which means that UIDs and names can come only from those maps.
class RunProcessors : public ::testing::Test {
 protected:
  RunProcessors() : context(nullptr, nullptr, nullptr, &strings) { ClearObjectMaps(); }
  ~RunProcessors() override { ClearObjectMaps(); }
  walktest::TreeView View() {
    return walktest::TreeView(tree, [this](std::int32_t ref) {
      const char16_t* s = strings.GetString(static_cast<std::uint32_t>(ref));
      return s ? std::u16string(s) : std::u16string(u"<unknown>");
    });
  }
  // Writes one run into the shared tree and returns its folder. Each further run in a test needs
  // another n, or it would go into the folder of an earlier one.
  const walktest::TreeNode* Write(QDX_OutFolderProcessor& run, std::uint32_t n = 0) {
    walktest::MemoryFolder folder(tree);
    folder.ProcessSubFolder(run, "TextRun[]/", n);
    return tree.Folder("TextRun[]/", n);
  }
  // Returns -2 when the stream is missing or does not hold exactly one value, a result that no
  // case expects. The bundle's folder itself must exist, so callers check its records first.
  std::int32_t FolderID(const walktest::TreeNode* run, const char* bundle) {
    const walktest::TreeStream* s = run->Folder(bundle)->Stream("m_ObjectFolderID");
    return s && s->longs.size() == 1 ? s->longs[0] : -2;
  }

  QDX_StringsMap_Out strings;
  QDX_DocumentInfo context;
  walktest::TreeNode tree;
};

TEST_F(RunProcessors, PlaceholderKinds) {
  // Only the pool map knows number 4. Kinds 0, 5 and 6 look among the objects instead and
  // therefore find no UID, while most of the story kinds find 530.
  s_PoolUIDs[4] = 530;
  const struct {
    std::uint32_t kind;
    std::uint32_t object;
    std::u16string type;
    std::u16string uid;
    Attrs attrs;
    // Tells whether the kind is appended to the context's list of placeholder types. Kind 3 alone
    // is not, and it is also the one with an empty marker type; kinds 7 and 11 have no marker type
    // at all but are listed.
    bool listed;
  } cases[] = {
      {0, 4, u"point", u"<none>", {{u"marker_type", u"object"}}, true},
      {1, 4, u"StoriesSet/", u"530", {{u"marker_type", u"table"}}, true},
      {2, 4, u"StoriesSet/", u"530", {{u"marker_type", u"index"}}, true},
      {3, 4, u"StoriesSet/", u"530", {{u"marker_type", u""}}, false},
      {4, 4, u"StoriesSet/", u"530", {{u"marker_type", u"footnote"}}, true},
      {5, 4, u"point", u"<none>", {{u"marker_type", u"object"}, {u"object_name", u"picture"}}, true},
      {6, 4, u"point", u"<none>", {{u"marker_type", u"object"}, {u"object_name", u"spec"}}, true},
      {7, 4, u"StoriesSet/", u"530", {}, true},
      {8, 4, u"StoriesSet/", u"530", {{u"marker_type", u"endnote"}}, true},
      {9, 4, u"StoriesSet/", u"<none>", {{u"marker_type", u"endnote_start"}}, true},
      {10, 4, u"StoriesSet/", u"<none>", {{u"marker_type", u"endnote_end"}}, true},
      {11, 4, u"StoriesSet/", u"530", {}, true},
  };
  std::uint32_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The context is shared by all the cases, so its list keeps growing and only the difference
    // counts.
    const std::size_t before = context.m_PlaceHolderTypes.size();
    QDX_HolderProcessor holder(&context, c.object, c.kind);
    const walktest::TreeNode* run = Write(holder, n++);
    ASSERT_NE(run, nullptr);
    const auto records = View().Records(run->Folder("!1:PlaceHolders{}"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(FolderID(run, "!1:PlaceHolders{}"), static_cast<std::int32_t>(c.object));
    EXPECT_EQ(records[0].at("m_ObjectTypeRef"), c.type);
    EXPECT_EQ(records[0].at("m_ObjectUID"), c.uid);
    // The attribute folder must be there even for kinds 7 and 11, which put no attribute into it.
    EXPECT_NE(run->Folder("Attrs{}"), nullptr);
    EXPECT_EQ(View().Attrs(run), c.attrs);
    EXPECT_EQ(run->Stream("!1:Unicodes"), nullptr);
    EXPECT_EQ(run->Stream("StyleRef"), nullptr);
    EXPECT_EQ(context.m_PlaceHolderTypes.size(), before + (c.listed ? 1 : 0));
    // Asked only for listed kinds: after kind 3 the last entry is still the one from kind 2.
    if (c.listed) {
      EXPECT_EQ(context.m_PlaceHolderTypes.back(), c.kind);
    }
  }
}

// Without an object the run's folder is created but stays empty, for both processors, and the
// placeholder type is not listed either.
TEST_F(RunProcessors, NoObjectIsAnEmptyRun) {
  QDX_HolderProcessor holder(&context, kNoObject, 1);
  const walktest::TreeNode* run = Write(holder);
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->folders.empty());
  EXPECT_TRUE(run->streams.empty());
  EXPECT_TRUE(context.m_PlaceHolderTypes.empty());
  QDX_XRefProcessor point(&context, kNoObject, 1, 1, u"", 3);
  const walktest::TreeNode* empty = Write(point, 1);
  EXPECT_TRUE(empty->folders.empty());
}

// The list has one entry per placeholder written and not per object, so two equal runs give {1,
// 1}.
TEST_F(RunProcessors, TwoPlaceholdersForOneObjectAreListedTwice) {
  QDX_HolderProcessor a(&context, 2, 1), b(&context, 2, 1);
  Write(a, 0);
  Write(b, 1);
  EXPECT_EQ(View().Records(tree.Folder("TextRun[]/", 0)->Folder("!1:PlaceHolders{}")),
            View().Records(tree.Folder("TextRun[]/", 1)->Folder("!1:PlaceHolders{}")));
  EXPECT_EQ(context.m_PlaceHolderTypes, (std::vector<std::uint32_t>{1, 1}));
}

// A hyperlink's number and a note's pool number are counted apart: the same
// number must not give one the other's UID.
TEST_F(RunProcessors, LinkAndNoteNumbersKeepTheirOwnUIDs) {
  s_ObjectUIDs[1] = 700;  // the hyperlink opened as object 1
  // Names are looked up by UID and not by object number: object 1 leads to 700, and 700 to Link.
  s_ObjectNames[700] = PMString(u"Link");
  s_PoolUIDs[1] = 900;    // the footnote in "StoriesSet/" 1
  QDX_HolderProcessor note(&context, 1, kHolderFootnote);
  QDX_XRefProcessor start(&context, 1, kRefStart, kRefHyperlink, u"", 5);
  QDX_HolderProcessor object(&context, 1, kHolderObject);
  // By default this kind would take its UID from the pool, as the footnote does. The last argument
  // moves the look-up to the object numbers, so 700 is expected and not 900.
  QDX_HolderProcessor endnoteMarker(&context, 1, kHolderEndnote, QDX_NumberSpace::kObjects);
  EXPECT_EQ(View().Records(Write(note, 0)->Folder("!1:PlaceHolders{}"))[0].at("m_ObjectUID"), u"900");
  const auto point = View().Records(Write(start, 1)->Folder("!1:RefPoints{}"));
  EXPECT_EQ(point[0].at("m_ObjectUID"), u"700");
  EXPECT_EQ(point[0].at("m_Name"), u"Link");
  EXPECT_EQ(View().Records(Write(object, 2)->Folder("!1:PlaceHolders{}"))[0].at("m_ObjectUID"), u"700");
  EXPECT_EQ(View().Records(Write(endnoteMarker, 3)->Folder("!1:PlaceHolders{}"))[0].at("m_ObjectUID"), u"700");
}

TEST_F(RunProcessors, ReferencePoints) {
  s_ObjectUIDs[3] = 420;
  s_ObjectNames[420] = PMString(u"Source");
  // The object type is the given name if there is one, as in Anchor N, and otherwise the number as
  // text, 12 for example, or -1 when the number is kNoObject. The second value selects start, end
  // or point for 1, 2 and 3. The last case uses values outside those handled: type 5 gives point
  // as the object type and no reference type, and marker 7 an empty marker type.
  const struct {
    std::uint32_t object, refType, marker;
    const char16_t* name;
    std::uint32_t number;
    Record record;
    std::u16string markerType;
  } cases[] = {
      {9, 3, 3, u"Anchor N", kNoObject,
       {{"m_ObjectTypeRef", u"Anchor N"}, {"m_RefTypeRef", u"point"}, {"m_ObjectUID", u"<none>"}, {"m_Name", u"<none>"}},
       u"text_anchor"},
      {3, 1, 1, u"", 12,
       {{"m_ObjectTypeRef", u"12"}, {"m_RefTypeRef", u"start"}, {"m_ObjectUID", u"420"}, {"m_Name", u"Source"}},
       u"hypertext"},
      {79999, 2, 0, u"", kNoObject,
       {{"m_ObjectTypeRef", u"-1"}, {"m_RefTypeRef", u"end"}, {"m_ObjectUID", u"<none>"}, {"m_Name", u"<none>"}},
       u"bookmark"},
      {3, 2, 2, u"", 4,
       {{"m_ObjectTypeRef", u"4"}, {"m_RefTypeRef", u"end"}, {"m_ObjectUID", u"420"}, {"m_Name", u"Source"}},
       u"XRefResult"},
      {5, 5, 7, u"", 4,
       {{"m_ObjectTypeRef", u"point"}, {"m_RefTypeRef", u"<none>"}, {"m_ObjectUID", u"<none>"}, {"m_Name", u"<none>"}},
       u""},
  };
  std::uint32_t n = 0;
  for (const auto& c : cases) {
    // The counter is raised only when the run is written, so the trace shows the index of the
    // current case.
    SCOPED_TRACE(n);
    QDX_XRefProcessor point(&context, c.object, c.refType, c.marker, c.name, c.number);
    const walktest::TreeNode* run = Write(point, n++);
    auto records = View().Records(run->Folder("!1:RefPoints{}"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(FolderID(run, "!1:RefPoints{}"), static_cast<std::int32_t>(c.object));
    // The folder number was compared just above as a plain integer. It is taken out so that the
    // expected records need not repeat it.
    records[0].erase("m_ObjectFolderID");
    EXPECT_EQ(records[0], c.record);
    EXPECT_EQ(View().Attrs(run), (Attrs{{u"marker_type", c.markerType}}));
    EXPECT_EQ(run->Stream("!1:Unicodes"), nullptr);
  }
}

TEST(ObjectLookUps, OwnedItemsAndBookmarks) {
  const K2Vector<OwnedItemData> none;
  // Two items have class 0x24F, so the look-up has to settle on one: the first in the list, with
  // UID 11.
  const K2Vector<OwnedItemData> items{{4, 10, ClassID(0xB651)}, {4, 11, ClassID(0x24F)}, {4, 12, ClassID(0x24F)}};
  EXPECT_FALSE(HasOwnedItemOfClass(none, 0x24F));
  EXPECT_FALSE(HasOwnedItemOfClass(items, 0x13006));
  EXPECT_TRUE(HasOwnedItemOfClass(items, 0x24F));
  // Starts at a value that is in no item, so neither 11 nor the 0 for a class that is not found
  // can come from what the variable held before.
  UID uid = 99;
  EXPECT_EQ(GetOwnedItemUIDOfClass(uid, items, 0x24F), 11u);
  EXPECT_EQ(GetOwnedItemUIDOfClass(uid, items, 0xCA64), 0u);
  std::map<std::uint32_t, QDX_BookmarkDest> bookmarks;
  // The index operator creates the entry for key 40. Looking up its neighbour 41 must give null
  // and not the nearest entry.
  bookmarks[40].m_Index = 2;
  EXPECT_EQ(FindBookmark(bookmarks, 41), nullptr);
  ASSERT_NE(FindBookmark(bookmarks, 40), nullptr);
  EXPECT_EQ(FindBookmark(bookmarks, 40)->m_Index, 2u);
}

}  // namespace
