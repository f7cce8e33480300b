// "StylesSet/": the items of the style tables in depth-first order, their
// references, and the slot tables completed along the base chains.
#include "export/walk/qdx_styles_set_impl.h"

#include <gtest/gtest.h>

#include "host/document/document.h"
#include "tests/export/walk/container_tree.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using hosttest::RealAttr;
using hosttest::TextAttr;

class StylesSetTest : public hosttest::HostFixture {
 protected:
  // Writes the styles set of the document into `tree`.
  void Walk(const hosttest::DocumentBuilder& b) {
    host::Document& doc = b.Open(session);
    IDataBase* db = doc.GetDataBase();
    InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
    InterfacePtr<IDocumentObject> docObject(db, db->GetRootUID(), kIID_DocumentObject);
    context = std::make_unique<QDX_DocumentInfo>(document.get(), docObject.get(), nullptr, &strings);
    QDX_StylesSet_Impl set(context.get());
    walktest::MemoryFolder folder(tree);
    set.Process(folder);
    context->m_Document = nullptr;
  }
  std::u16string Text(std::int32_t ref) const {
    const char16_t* s = ref == -1 ? nullptr : strings.GetString(static_cast<std::uint32_t>(ref));
    return s ? s : u"<none>";
  }
  std::u16string Ref(const walktest::TreeNode& item, const char* name) const {
    const walktest::TreeStream* s = item.Stream(name);
    return s && s->longs.size() == 1 ? Text(s->longs[0]) : u"<absent>";
  }
  // Each item as "name<base" (or "name" without base).
  std::vector<std::u16string> Items() const {
    std::vector<std::u16string> out;
    for (std::uint32_t n : tree.Items("StyleInfo[]/")) {
      const walktest::TreeNode& item = *tree.Folder("StyleInfo[]/", n);
      std::u16string text = std::u16string(1, static_cast<char16_t>(u'0' + n)) + u":" + Ref(item, "ThisStyleRef");
      if (item.Stream("BaseStyleRef")) text += u"<" + Ref(item, "BaseStyleRef");
      if (!item.Folder("Attrs{}")) text += u" (no attributes)";
      out.push_back(text);
    }
    return out;
  }
  const RunAttrSlots& Para(const char16_t* name) { return context->m_ParaStyles.at(strings.AddString(name)); }
  const RunAttrSlots& Char(const char16_t* name) { return context->m_CharStyles.at(strings.AddString(name)); }

  QDX_StringsMap_Out strings;
  walktest::TreeNode tree;
  std::unique_ptr<QDX_DocumentInfo> context;
};

TEST_F(StylesSetTest, ItemsAreNumberedDepthFirstParagraphStylesFirst) {
  hosttest::DocumentBuilder b(false);
  b.ParagraphStyle(u"A");
  const UID group = b.StyleGroup(u"G", b.ParagraphStyleRoot());
  b.ParagraphStyle(u"G1", group);
  const UID inner = b.StyleGroup(u"H", group);
  b.ParagraphStyle(u"H1", inner);
  b.ParagraphStyle(u"G2", group);
  b.StyleGroup(u"Empty", b.ParagraphStyleRoot());
  const UID a = b.ParagraphStyle(u"A").Uid();  // the name again
  b.ParagraphStyle(u"B").BasedOn(a).NoAttributeList();
  b.CharacterStyle(u"C");
  Walk(b);
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"0:A", u"1:G1", u"2:H1", u"3:G2", u"4:A", u"5:B<A (no attributes)",
                                                  u"6:C"}));
  EXPECT_EQ(Para(u"A").m_BaseStyleRef, -1);
  EXPECT_EQ(Text(Para(u"B").m_BaseStyleRef), u"A");
  // A style's "Attrs{}" says which table it comes from.
  walktest::TreeView view(tree, [this](std::int32_t r) { return Text(r); });
  EXPECT_EQ(view.Attrs(tree.Folder("StyleInfo[]/", 0))[u"styletype"], u"paragraph");
  EXPECT_EQ(view.Attrs(tree.Folder("StyleInfo[]/", 6))[u"styletype"], u"character");
}

TEST_F(StylesSetTest, SlotsComeFromTheNearestBaseThatHasThem) {
  hosttest::DocumentBuilder b(false);
  const UID c = b.ParagraphStyle(u"C")
                    .Attr(RealAttr(u"cSize", 10))
                    .Attr(TextAttr(u"cPosition", u"Superscript"))
                    .Attr(TextAttr(u"cTypeface", u"Semibold"))
                    .Attr(TextAttr(u"bnListType", u"Bullet"))
                    .Attr(RealAttr(u"cKerning", 0.002))
                    .Attr(TextAttr(u"cLigatures", u"1"))
                    .Uid();
  const UID bStyle = b.ParagraphStyle(u"B").BasedOn(c).Attr(RealAttr(u"cSize", 11)).Attr(TextAttr(u"cPosition", u"Normal")).Uid();
  b.ParagraphStyle(u"A").BasedOn(bStyle).Attr(TextAttr(u"cTypeface", u"Bold"));
  b.ParagraphStyle(u"Lone").Attr(TextAttr(u"cFont", u"Serif"));
  Walk(b);

  const auto& sa = Para(u"A").m_Standard.m_Slots;
  const auto& sb = Para(u"B").m_Standard.m_Slots;
  EXPECT_EQ(Text(sa[3]), u"22.0000000000000000");  // B's size, nearer than C's
  EXPECT_EQ(Text(sb[3]), u"22.0000000000000000");
  EXPECT_EQ(Text(Para(u"A").m_Private[4]), u"1");  // C's ligatures, two steps up
  EXPECT_EQ(Text(sa[14]), u"bulleted");            // the list type paragraphs of A get
  EXPECT_EQ(sa[13], -1);                           // styles keep no kern size
  // The shift pair: C's "top" reaches A and B; "normal" is never inherited.
  EXPECT_EQ(Text(sa[8]), u"top");
  EXPECT_EQ(Text(sa[9]), u"<none>");
  EXPECT_EQ(Text(sb[9]), u"normal");
  // A's own bold keeps the typeface group: no private typeface from C.
  EXPECT_EQ(Text(sa[1]), u"on");
  EXPECT_EQ(Text(sa[2]), u"off");
  EXPECT_EQ(Para(u"A").m_Private[0], -1);
  // B has neither: it takes C's group as a whole.
  EXPECT_EQ(Text(Para(u"B").m_Private[0]), u"Semibold");
  EXPECT_EQ(sb[1], -1);
  EXPECT_EQ(Text(Para(u"Lone").m_Standard.m_Slots[0]), u"Serif");
}

// Styles are keyed by name, so two styles named "X" in different groups
// share one entry (the first in the tables' order) and a base chain can
// come back to itself: X (first) < Y < X (second) is the ring X, Y, X.
TEST_F(StylesSetTest, ABaseChainThatComesBackToItselfEnds) {
  hosttest::DocumentBuilder b(false);
  const UID one = b.StyleGroup(u"One", b.ParagraphStyleRoot());
  const UID two = b.StyleGroup(u"Two", b.ParagraphStyleRoot());
  auto first = b.ParagraphStyle(u"X", one);
  const UID second = b.ParagraphStyle(u"X", two).Attr(RealAttr(u"cSize", 9)).Attr(TextAttr(u"cCase", u"All Caps")).Uid();
  const UID y = b.ParagraphStyle(u"Y").BasedOn(second).Attr(TextAttr(u"cCase", u"Small Caps")).Uid();
  first.BasedOn(y);
  Walk(b);
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"0:X<Y", u"1:X", u"2:Y<X"}));
  // The first X wins: its base is Y, and the second X's size is not in the table.
  EXPECT_EQ(Text(Para(u"X").m_BaseStyleRef), u"Y");
  EXPECT_EQ(Text(Para(u"X").m_Standard.m_Slots[6]), u"small_caps");
  EXPECT_EQ(Para(u"X").m_Standard.m_Slots[3], -1);
  EXPECT_EQ(Para(u"Y").m_Standard.m_Slots[3], -1);
  EXPECT_EQ(Text(Para(u"Y").m_Standard.m_Slots[6]), u"small_caps");
}

TEST_F(StylesSetTest, CharacterStylesHaveTheirOwnTable) {
  hosttest::DocumentBuilder b(false);
  b.ParagraphStyle(u"Same").Attr(RealAttr(u"cSize", 8));
  const UID base = b.CharacterStyle(u"Base").Attr(TextAttr(u"cUnderline", u"1")).Uid();
  b.CharacterStyle(u"Same").BasedOn(base);
  Walk(b);
  EXPECT_EQ(Text(Char(u"Same").m_Standard.m_Slots[4]), u"single");
  EXPECT_EQ(Char(u"Same").m_Standard.m_Slots[3], -1);
  EXPECT_EQ(Para(u"Same").m_Standard.m_Slots[4], -1);
}

}  // namespace
