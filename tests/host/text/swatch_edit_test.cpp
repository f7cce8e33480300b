// Making colours and swatches (0x1F03, 0x1F1A) and finding swatches and tints (0x16108).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/command.h"
#include "host/core/command_data.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/text/swatch_edit.h"
#include "host/text/swatches.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;

// Runs the new-colour and add-swatch commands, and the name and tint look-ups, against a small
// document that starts with one swatch and a tint of it. The constructor only fills the builder;
// doc and db stay null until Open, so each test calls Open before any helper. Making a colour and
// listing it are two separate commands: the UID that NewColor returns goes to AddSwatch, and only
// then does Find see the name. Refused or failed commands are checked by comparing document data
// or the swatch list.
class SwatchEdit : public hosttest::HostFixture {
 protected:
  SwatchEdit() {
    blue = b.Swatch(u"Blue", 5, {0, 0, 1});
    tint = b.Data().Add(kClass_Tint, TintRecord{blue, 40});
    // Adding the tint's record does not list it, so its UID is appended here, after blue.
    b.RootRecord().swatches.push_back(tint);
  }
  void Open() {
    doc = &b.Open(session);
    db = doc->GetDataBase();
  }
  // The import's steps: a new colour in the swatch list's database, then made a swatch.
  UID NewColor(const std::u16string& name, std::int32_t space, K2Vector<PMReal> components, ErrorCode* code) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_NewColorCmd));
    InterfacePtr<ITargetData> target(cmd, kIID_TargetData);
    InterfacePtr<INameData> named(cmd, kIID_NameData);
    InterfacePtr<INewColorCmdData> color(cmd, PMIID{0x1F01});
    // An early return leaves *code as the caller set it.
    if (!cmd || !target || !named || !color) return kInvalidUID;
    target->Set(doc->RootRef());
    named->Set(PMString(name));
    color->SetColor(space, components);
    *code = CmdUtils::ProcessCommand(cmd);
    // Read whatever the result was: after a refused or failed command the tests expect this UID to
    // be kInvalidUID.
    return cmd->GetItemListReference().GetRef(0).GetUID();
  }
  ErrorCode AddSwatch(UID color) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_AddSwatchCmd));
    InterfacePtr<ITargetData>(cmd, kIID_TargetData)->Set(doc->RootRef());
    cmd->SetItemList(UIDList(db, color));
    return CmdUtils::ProcessCommand(cmd);
  }
  UIDRef Find(const std::u16string& name) {
    UIDRef out;
    // With no match the returned reference is unset, which callers test with IsSet.
    InterfacePtr<ISwatchList>(db, db->GetRootUID(), kIID_SwatchList)->FindByName(out, PMString(name));
    return out;
  }

  hosttest::DocumentBuilder b;
  UID blue = 0, tint = 0;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
};

TEST_F(SwatchEdit, ANewColourBecomesASwatchFoundByName) {
  Open();
  // Starts as the opposite of the expected result, so a command that never ran cannot pass.
  ErrorCode code = kFailure;
  const UID made = NewColor(u"Quillon Highlight 1", kColorSpaceRGB, {0, 0.6, 1}, &code);
  ASSERT_EQ(code, kSuccess);
  ASSERT_NE(made, kInvalidUID);
  EXPECT_FALSE(Find(u"Quillon Highlight 1").IsSet());  // a colour, not yet a swatch
  EXPECT_EQ(AddSwatch(made), kSuccess);
  EXPECT_EQ(Find(u"Quillon Highlight 1").GetUID(), made);
  InterfacePtr<IColorData> color(db, made, kIID_Color);
  EXPECT_EQ(color->GetColorSpace(), kColorSpaceRGB);
  EXPECT_EQ(color->GetComponents(), (K2Vector<PMReal>{0, 0.6, 1}));
  EXPECT_EQ(UtilsBoss::Query<ISwatchUtils>()->GetSwatchUID(db, PMString(u"Quillon Highlight 1")), made);
  // Added twice, listed once.
  EXPECT_EQ(AddSwatch(made), kSuccess);
  // The constructor's two entries keep their order and the new swatch comes last.
  EXPECT_EQ(doc->Data().Root()->swatches, (std::vector<UID>{blue, tint, made}));
  // The repeated add changes nothing in the list but is still logged.
  EXPECT_EQ(session.Events().Texts("command"),
            (std::vector<std::string>{"NewColor", "new colour \"Quillon Highlight 1\" in space 5 with 3 components",
                                      "AddSwatch", "add swatch " + std::to_string(made) + " to the swatch list",
                                      "AddSwatch", "add swatch " + std::to_string(made) + " to the swatch list"}));
}

TEST_F(SwatchEdit, ComponentsOutsideZeroToOneOrOfTheWrongCountAreRefused) {
  Open();
  const DocumentData before = doc->Data();
  // The first two cases have the right count but values above 1, such as 153 and 100. The next two
  // are one component short, 7 is refused even with three zeros, and -0.1 lies below the range.
  const struct {
    std::int32_t space;
    K2Vector<PMReal> components;
  } cases[] = {{kColorSpaceRGB, {0, 153, 255}}, {kColorSpaceCMYK, {0, 100, 0, 0}}, {kColorSpaceRGB, {0, 0}},
               {kColorSpaceCMYK, {0, 0, 0}},    {7, {0, 0, 0}},                    {kColorSpaceRGB, {-0.1, 0, 0}}};
  for (const auto& c : cases) {
    ErrorCode code = kSuccess;
    EXPECT_EQ(NewColor(u"Bad", c.space, c.components, &code), kInvalidUID);
    EXPECT_EQ(code, kFailure);
  }
  // Comparing all the data also catches a colour object left behind unlisted.
  EXPECT_EQ(doc->Data(), before);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(SwatchEdit, FailedCommandsLeaveTheDocument) {
  Open();
  // The fault hits one command only: the same request succeeds the second time.
  session.Faults().FailCommand(kClass_NewColorCmd);
  ErrorCode code = kSuccess;
  EXPECT_EQ(NewColor(u"Green", kColorSpaceCMYK, {1, 0, 1, 0}, &code), kInvalidUID);
  EXPECT_EQ(code, kFailure);
  const UID green = NewColor(u"Green", kColorSpaceCMYK, {1, 0, 1, 0}, &code);
  ASSERT_EQ(code, kSuccess);
  session.Faults().FailCommand(kClass_AddSwatchCmd);
  EXPECT_EQ(AddSwatch(green), kFailure);
  EXPECT_FALSE(Find(u"Green").IsSet());
  // Only colours and tints become swatches.
  EXPECT_EQ(AddSwatch(db->GetRootUID()), kFailure);
  EXPECT_EQ(doc->Data().Root()->swatches, (std::vector<UID>{blue, tint}));
}

TEST_F(SwatchEdit, TheTintLookUpFindsOnlyTintsTheDocumentHas) {
  Open();
  auto utils = UtilsBoss::Query<ISwatchUtils>();
  ASSERT_TRUE(utils);
  EXPECT_EQ(utils->FindTint(doc->RootRef(), blue, 40).GetUID(), tint);
  const DocumentData before = doc->Data();
  EXPECT_FALSE(utils->FindTint(doc->RootRef(), blue, 10).IsSet());
  // The look-up goes by the base colour, so passing the tint's own UID finds nothing even at 40.
  EXPECT_FALSE(utils->FindTint(doc->RootRef(), tint, 40).IsSet());
  EXPECT_FALSE(utils->FindTint(UIDRef(), blue, 40).IsSet());
  EXPECT_EQ(doc->Data(), before);  // never made
  EXPECT_EQ(utils->GetSwatchUID(db, PMString(u"Blue")), blue);
  // Names match by exact case.
  EXPECT_EQ(utils->GetSwatchUID(db, PMString(u"blue")), kInvalidUID);
  EXPECT_EQ(utils->GetSwatchUID(nullptr, PMString(u"Blue")), kInvalidUID);
}

}  // namespace
