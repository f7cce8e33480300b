// The document font list: its families and adding one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/session/session_interfaces.h"
#include "host/text/font_list.h"
#include "host/text/fonts.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;

// Every test starts with Arial as the one family of the builder's document, but a document exists
// only after Open; a test about the session's fonts can do without it.
class FontList : public hosttest::HostFixture {
 protected:
  FontList() {
    arial = b.Data().Add(kClass_FontFamily, FontFamilyRecord{u"Arial"});
    // The root record holds the family's UID, so the record has to be added first to have one.
    b.RootRecord().font_families = {arial};
  }
  void Open() {
    doc = &b.Open(session);
    db = doc->GetDataBase();
    list = InterfacePtr<IDocumentFontList>(db, db->GetRootUID(), kIID_DocumentFontList);
  }
  // The list interface is let go before the base class tears down, because members are destroyed
  // only after TearDown has run and would outlive what it closes.
  void TearDown() override {
    list.reset();
    HostFixture::TearDown();
  }
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> out;
    for (std::int32_t i = 0; i < list->GetFamilyCount(); ++i) {
      InterfacePtr<IFontFamily> f(db, list->GetNthFamilyUID(i), kIID_FontFamily);
      // An entry without a font family interface becomes "?", so a broken list shows up as a wrong
      // name in the comparison and not as a null dereference.
      out.push_back(f ? f->GetFamilyName().GetUTF16() : u"?");
    }
    return out;
  }

  hosttest::DocumentBuilder b;
  UID arial = 0;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
  InterfacePtr<IDocumentFontList> list;
};

TEST_F(FontList, FamiliesAreFoundByExactNameAndAddedOnce) {
  Open();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetFamilyUID(PMString(u"Arial")), arial);
  EXPECT_EQ(list->GetFamilyUID(PMString(u"arial")), kInvalidUID);
  // Arial is at index 0, so index 1 is one past the end and must answer kInvalidUID.
  EXPECT_EQ(list->GetNthFamilyUID(1), kInvalidUID);
  UID added = 0;
  EXPECT_EQ(list->AddFamily(PMString(u"Minion Pro"), 1, &added), kSuccess);
  EXPECT_NE(added, kInvalidUID);
  EXPECT_EQ(list->GetFamilyUID(PMString(u"Minion Pro")), added);
  UID again = 0;
  // A name already in the list succeeds and hands back the existing UID. The command still runs
  // and is logged, though the list does not grow.
  EXPECT_EQ(list->AddFamily(PMString(u"Arial"), 1, &again), kSuccess);
  EXPECT_EQ(again, arial);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Arial", u"Minion Pro"}));
  EXPECT_EQ(session.Events().Texts("command"),
            (std::vector<std::string>{"add font family \"Minion Pro\" (1) to the font list",
                                      "add font family \"Arial\" (1) to the font list"}));
}

TEST_F(FontList, AFailedOrEmptyAddChangesNothing) {
  Open();
  session.Faults().FailCommand(kClass_AddFontFamilyCmd);
  // The start value 5 is neither zero nor a real result, so the check below proves that a failed
  // add overwrites the caller's variable with kInvalidUID.
  UID added = 5;
  EXPECT_EQ(list->AddFamily(PMString(u"Minion Pro"), 1, &added), kFailure);
  EXPECT_EQ(added, kInvalidUID);
  EXPECT_EQ(list->AddFamily(PMString(u""), 1, &added), kFailure);
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"Arial"});
  // Neither the injected failure nor the empty name may mark the document as changed.
  EXPECT_FALSE(doc->IsModified());
}

// The installed fonts: a family the session knows but has not installed
// answers with flag 0x10, both as a family and as a font.
TEST_F(FontList, TheSessionsFamiliesCarryAvailabilityAndTheGlyphTest) {
  // A default FontData is available and has glyphs, as the Arial checks below show, so each of the
  // two special fonts changes a single field.
  FontData gone;
  gone.available = false;
  FontData dingbats;
  dingbats.has_glyphs = false;
  session.Fonts().Add(u"Gone", gone);
  session.Fonts().Add(u"Dingbats", dingbats);
  session.Fonts().Add(u"Arial", FontData{});
  InterfacePtr<IFontMgr> fonts(GetExecutionContextSession(), kIID_FontMgr);
  ASSERT_TRUE(fonts);
  InterfacePtr<IFontInstance> family(fonts->QueryFamily(PMString(u"Gone"), 0, 0x40000000, 0.7, 0));
  InterfacePtr<IFontInstance> font(fonts->QueryFont(PMString(u"Gone"), 0, 0x40000000, 2, 0));
  ASSERT_TRUE(family && font);
  // The mask tests this one bit and lets other flags be, while the installed family below must
  // have no flags at all.
  EXPECT_EQ(family->GetFontFlags() & kFontNotAvailable, kFontNotAvailable);
  EXPECT_EQ(font->GetFontFlags() & kFontNotAvailable, kFontNotAvailable);
  InterfacePtr<IFontInstance> installed(fonts->QueryFamily(PMString(u"Arial")));
  EXPECT_EQ(installed->GetFontFlags(), 0u);
  EXPECT_EQ(installed->HasGlyphs(), kTrue);
  EXPECT_EQ(InterfacePtr<IFontInstance>(fonts->QueryFont(PMString(u"Dingbats")))->HasGlyphs(), kFalse);
  // A family the session was never given yields null, unlike "Gone", which yields an object
  // carrying the flag. Callers have to handle both.
  EXPECT_EQ(fonts->QueryFamily(PMString(u"Minion")), nullptr);
}

}  // namespace
