// What the compare tool changes in layout: a new layer (0x304), and a page
// item copied into the scrap (0xF04) from one document and pasted (0xF05)
// onto a layer of another.
#include "host/layout/layers_and_scrap.h"

#include <gtest/gtest.h>

#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/session/session_interfaces.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;

// A document with one spread of one page (0, 0, 100, 100) and a layer; a
// text frame at (10, 10) on it whose story "Hello\r" has a bold run.
struct LayoutDoc {
  DocumentBuilder b;
  // UIDs that are not built stay 0. With withFrame false that is story, frame and bold, so a test
  // may read those three from m but not from a.
  UID spread = 0, page = 0, layer = 0, story = 0, frame = 0, bold = 0;
  explicit LayoutDoc(bool withFrame) {
    spread = b.Spread();
    page = b.Page(spread, PMRect(0, 0, 100, 100));
    layer = b.Layer(u"Layer 1");
    if (withFrame) {
      bold = b.CharacterStyle(u"Bold");
      auto s = b.Story();
      // The text is built from two runs, "Hel" with the bold style and "lo" without, so a copy has
      // a style boundary after three characters to keep.
      s.Paragraph(b.BasicParagraph()).Text(u"Hel", bold).Text(u"lo").End();
      story = s;
      frame = b.Frame(story, page, PMRect(0, 0, 40, 20), PMMatrix::Translation(10, 10), layer);
    }
  }
};

class LayersAndScrap : public hosttest::HostFixture {
 protected:
  // M is built with the frame and serves as the source of copies; A has a page and a layer but no
  // frame and receives the pastes. Both builders are complete before the body opens them in the
  // fixture's session.
  LayersAndScrap() : m(true), a(false) {
    docM = &m.b.Open(session, u"M.indd");
    docA = &a.b.Open(session, u"A.indd");
  }
  // Runs the new-layer command on the root object of doc. The layer's UID is read back from the
  // command's item list after processing, and made is filled whether or not the command succeeded,
  // so check the returned code first.
  ErrorCode NewLayer(Document& doc, const PMString& name, UIDList* made = nullptr) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_NewLayerCmd));
    InterfacePtr<INewLayerCmdData> data(cmd, kIID_NewLayerCmdData);
    data->Set(UIDRef(doc.GetDataBase(), doc.Data().root), name, 0, kTrue, kTrue, kFalse, kInvalidUID, kTrue, kTrue);
    const ErrorCode code = CmdUtils::ProcessCommand(cmd);
    if (made) *made = cmd->GetItemListReference();
    return code;
  }
  // Copies one item of M into the session's scrap. The handle comes back even when the copy
  // failed; the outcome is in copyResult. An empty handle means there was no manager or its state
  // was 1, and copyResult then keeps its earlier value.
  InterfacePtr<IScrapHandle> Copy(UID item) {
    InterfacePtr<IScrapManager> manager(session.SessionInterface(), kIID_ScrapManager);
    if (!manager || manager->GetState() == 1) return {};
    InterfacePtr<IScrapHandle> scrap(manager->QueryScrap());
    // The scrap is prepared before its target reference is read for the command's data below.
    manager->PrepareScrap(scrap.get());
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_CopyToScrapCmd));
    InterfacePtr<IScrapCmdData> data(cmd, kIID_ScrapCmdData);
    data->Set(cmd.get(), UIDList(docM->GetDataBase(), item), scrap->GetTargetRef(), scrap.get());
    copyResult = CmdUtils::ProcessCommand(cmd);
    return scrap;
  }
  // Pastes the scrap's whole item list onto a layer of A. The item list is the source and the
  // layer reference the target, the reverse of Copy, where the scrap gives the target.
  ErrorCode Paste(const IScrapHandle& scrap, UID layer, PMPoint at, UIDList* made = nullptr) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_PasteFromScrapCmd));
    InterfacePtr<IScrapCmdData> data(cmd, kIID_ScrapCmdData);
    data->SetPosition(at);
    data->Set(cmd.get(), scrap.GetItemList(), UIDRef(docA->GetDataBase(), layer), nullptr);
    const ErrorCode code = CmdUtils::ProcessCommand(cmd);
    if (made) *made = cmd->GetItemListReference();
    return code;
  }

  LayoutDoc m, a;
  Document* docM = nullptr;
  Document* docA = nullptr;
  // Starts as a failure so that a test cannot read a success before a copy has been run.
  ErrorCode copyResult = kFailure;
};

TEST_F(LayersAndScrap, ANewLayerGoesToTheEndOfTheList) {
  UIDList made;
  EXPECT_EQ(NewLayer(*docA, PMString(u"new_Layer 1"), &made), kSuccess);
  ASSERT_EQ(made.Length(), 1);
  InterfacePtr<ILayerList> layers(docA->GetDataBase(), docA->Data().root, kIID_LayerList);
  ASSERT_EQ(layers->GetCount(), 2);
  // Indexes count from 0: the layer from the builder is 0 and the new one is 1. Index 2 is past
  // the end and answers kFalse.
  EXPECT_EQ(layers->GetNthLayerUID(1), made.GetRef(0).GetUID());
  EXPECT_EQ(layers->IsContentLayer(1), kTrue);
  EXPECT_EQ(layers->IsContentLayer(2), kFalse);
  EXPECT_EQ(docA->Data().Get<LayerRecord>(made.GetRef(0).GetUID())->name, u"new_Layer 1");
  EXPECT_EQ(session.Events().Texts("layout").back(),
            "new layer " + std::to_string(made.GetRef(0).GetUID()) + " \"new_Layer 1\"");
  // Writing the document and reading it back must give equal data, so the new layer has to survive
  // the file format too.
  EXPECT_EQ(ReadDocument(WriteDocument(docA->Data()), "layers"), docA->Data());

  const DocumentData kept = docA->Data();
  // The arguments are as valid as in the first call, so the failure comes from the injected fault
  // alone. Comparing the whole document data shows that no half-made layer is left.
  session.Faults().FailCommand(kClass_NewLayerCmd);
  EXPECT_EQ(NewLayer(*docA, PMString(u"new_X")), kFailure);
  EXPECT_EQ(docA->Data(), kept);
}

TEST_F(LayersAndScrap, ACopiedFrameIsPastedOntoALayerOfAnotherDocumentAtAPosition) {
  UIDList made;
  // Pasting onto a second layer lets the check of frame.layer tell the requested target from the
  // layer A began with.
  ASSERT_EQ(NewLayer(*docA, PMString(u"new_Layer 1"), &made), kSuccess);
  const UID target = made.GetRef(0).GetUID();
  InterfacePtr<IScrapHandle> scrap = Copy(m.frame);
  ASSERT_TRUE(scrap);
  EXPECT_EQ(copyResult, kSuccess);
  EXPECT_EQ(scrap->GetItemList().Length(), 1);
  // The scrap holds a copy: the source may go.
  EXPECT_EQ(session.CloseDocument(*docM), kSuccess);

  UIDList pasted;
  // The position replaces the frame's old offset and is not added to it: the source sat at (10,
  // 10), and its inner origin must land on (50, 60), not (60, 70).
  EXPECT_EQ(Paste(*scrap, target, PMPoint(50, 60), &pasted), kSuccess);
  ASSERT_EQ(pasted.Length(), 1);
  const UID frameUid = pasted.GetRef(0).GetUID();
  const auto& frame = *docA->Data().Get<FrameRecord>(frameUid);
  EXPECT_EQ(frame.layer, target);
  EXPECT_EQ(frame.page, a.page);  // the page under the position
  EXPECT_EQ(frame.transform.Transformed(PMPoint(0, 0)), PMPoint(50, 60));
  // The story travels with its frame. Its frame list must name the new frame in A, not the UID the
  // frame had in M.
  const auto& story = *docA->Data().Get<StoryRecord>(frame.story);
  EXPECT_EQ(story.text, u"Hello\r");
  EXPECT_EQ(story.frames, std::vector<UID>{frameUid});
  // A has no "Bold" of that UID: the run keeps its length, not the style.
  ASSERT_EQ(story.character_runs.size(), 2u);
  EXPECT_EQ(story.character_runs[0].length, 3);
  // The pasted story must also be entered in the root's story list, where it comes last.
  EXPECT_EQ(docA->Data().Root()->stories.back(), frame.story);
  EXPECT_NO_THROW(ValidateDocument(docA->Data(), "pasted"));
  EXPECT_EQ(ReadDocument(WriteDocument(docA->Data()), "pasted"), docA->Data());
  EXPECT_EQ(session.Events().Texts("layout").back(), "pasted 1 page items on layer " + std::to_string(target));

  // Off every page: the spread's pasteboard. A ref that names no layer, or
  // an injected failure, changes nothing.
  EXPECT_EQ(Paste(*scrap, target, PMPoint(500, 500), &pasted), kSuccess);
  EXPECT_EQ(docA->Data().Get<FrameRecord>(pasted.GetRef(0).GetUID())->page, a.spread);
  // Taken after both successful pastes, so the comparison at the end covers just the two failing
  // ones.
  const DocumentData kept = docA->Data();
  EXPECT_EQ(Paste(*scrap, a.page, PMPoint(0, 0)), kFailure);
  session.Faults().FailCommand(kClass_PasteFromScrapCmd);
  EXPECT_EQ(Paste(*scrap, target, PMPoint(0, 0)), kFailure);
  EXPECT_EQ(docA->Data(), kept);
}

TEST_F(LayersAndScrap, OnlyPageItemsAreCopiedAndAnEmptyScrapPastesNothing) {
  InterfacePtr<IScrapHandle> scrap = Copy(m.story);  // a story is no page item
  ASSERT_TRUE(scrap);
  EXPECT_EQ(copyResult, kFailure);
  EXPECT_EQ(scrap->GetItemList().Length(), 0);
  const DocumentData kept = docA->Data();
  // The target is a real layer of A, so the empty item list is what makes this paste fail.
  EXPECT_EQ(Paste(*scrap, a.layer, PMPoint(0, 0)), kFailure);
  session.Faults().FailCommand(kClass_CopyToScrapCmd);
  // This frame can be copied, as the test above shows, so here the failure and the empty scrap
  // come from the injected fault.
  scrap = Copy(m.frame);
  EXPECT_EQ(copyResult, kFailure);
  EXPECT_EQ(scrap->GetItemList().Length(), 0);
  EXPECT_EQ(docA->Data(), kept);
}

}  // namespace
