// The dialog runtime with a plug-in's controller and observer: fields
// initialised, acts from the answer script, a refused press on a disabled
// button, validate/apply/close on OK, one notification per press, a dialog
// opened from another's OK running after it, and what a strict script
// reports for an unexpected dialog or a left-over expectation.
#include "host/ui/dialog_manager.h"

#include <gtest/gtest.h>

#include "host/core/interface_ptr.h"
#include "host/plugins/plugin_host.h"
#include "host/session/alerts.h"
#include "host/session/session_interfaces.h"
#include "host/ui/dialog_sdk.h"
#include "tests/support/host_fixture.h"

namespace {

// The expected call strings in the tests spell these ids in hex, so kBrowse shows up as 0x7E112.
// Changing a value here means changing those strings too.
constexpr PluginID kPlugin{0x7E100};
constexpr WidgetID kName{0x7E110};
constexpr WidgetID kNext{0x7E111};
constexpr WidgetID kBrowse{0x7E112};
constexpr WidgetID kAbout{0x7E113};
constexpr WidgetID kPlainAbout{0x7E114};
constexpr WidgetID kNotes{0x7E115};  // tells of typing

// The controller and the observer write to the same list, so a test can check how their calls
// interleave. The applied text stays empty until ApplyDialogFields runs.
struct Record {
  std::vector<std::string> calls;
  std::u16string applied;
};
// The factory functions pass a new controller or observer nothing but its boss, so these objects
// reach the running test's record through this global. The fixture sets and clears it, and while
// it is null nothing is recorded.
Record* gRecord = nullptr;

void Note(std::string s) {
  if (gRecord) gRecord->calls.push_back(std::move(s));
}

class TestController final : public CDialogController {
 public:
  using CDialogController::CDialogController;
  void InitializeDialogFields(IActiveContext*) override {
    Note("initialize");
    SetTextControlData(kName, PMString("start"));
    InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
    // OK starts disabled, so a script has to press kBrowse before a press on OK can get through.
    if (IControlView* ok = panel->FindWidget(kOKButtonWidgetID)) ok->Disable();
  }
  WidgetID ValidateDialogFields(IActiveContext*) override {
    Note("validate");
    // A returned widget id names the field that failed, and a default WidgetID lets the dialog go
    // on to apply. With kName emptied the result is kName, and ApplyDialogFields is not called.
    return GetTextControlData(kName).IsEmpty() ? kName : WidgetID();
  }
  void ApplyDialogFields(IActiveContext*, const WidgetID&) override {
    Note("apply");
    if (gRecord) gRecord->applied = GetTextControlData(kName).GetUTF16();
  }
};

class TestObserver final : public CDialogObserver {
 public:
  using CDialogObserver::CDialogObserver;
  void AutoAttach() override {
    // The base class attaches the standard buttons. That is why updates for 0x602 and 0x603 arrive
    // although neither is attached below.
    CDialogObserver::AutoAttach();
    InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
    AttachToWidget(kBrowse, kIID_BooleanControlData, panel);
    AttachToWidget(kAbout, kIID_TriStateControlData, panel);
    AttachToWidget(kPlainAbout, kIID_TriStateControlData, panel);  // never notified: a plain button
    AttachToWidget(kName, kIID_TextControlData, panel);   // never notified: its resource does not ask
    AttachToWidget(kNotes, kIID_TextControlData, panel);
  }
  // Each detach repeats the widget and interface pair used in AutoAttach, so a widget added there
  // needs its line here as well.
  void AutoDetach() override {
    CDialogObserver::AutoDetach();
    InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
    DetachFromWidget(kBrowse, kIID_BooleanControlData, panel);
    DetachFromWidget(kAbout, kIID_TriStateControlData, panel);
    DetachFromWidget(kPlainAbout, kIID_TriStateControlData, panel);
    DetachFromWidget(kName, kIID_TextControlData, panel);
    DetachFromWidget(kNotes, kIID_TextControlData, panel);
  }
  void Update(ClassID change, ISubject* subject, PMIID protocol, void* changedBy) override {
    CDialogObserver::Update(change, subject, protocol, changedBy);
    InterfacePtr<IControlView> view(subject, kIID_ControlView);
    const WidgetID id = view->GetWidgetID();
    // The note is taken before the observer acts, so "update 0x602 ..." comes ahead of "opened
    // 901". A press on kBrowse is recorded as "update 0x7E112 0x768 on 0x602".
    Note("update " + FormatHostId(id) + " " + FormatHostId(change) + " on " + FormatHostId(protocol));
    InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
    if (id == kBrowse) panel->FindWidget(kOKButtonWidgetID)->Enable();
    if (id == kOKButtonWidgetID) {
      // The checkbox is read at the moment OK notifies, so it needs no observer of its own.
      InterfacePtr<ITriStateControlData> next(panel->FindWidget(kNext), kIID_TriStateControlData);
      if (next && next->IsSelected()) {
        InterfacePtr<IDialogMgr> mgr(GetExecutionContextSession(), kIID_DialogMgr);
        InterfacePtr<IDialog> dialog(mgr->CreateNewDialog(RsrcSpec(WLocaleSetting::GetLocale(), kPlugin, kViewRsrcType, 901),
                                                          IDialogMgr::kMovableModal));
        // Opening only queues the dialog, so this returns at once and 901 waits until 900 has
        // closed.
        dialog->Open();
        Note("opened 901");
      }
    }
  }
};

template <class T>
IPMUnknown* Create(IPMUnknown* boss) {
  return new T(boss);
}
template <class T>
IPMUnknown* Destroy(IPMUnknown* object) {
  delete static_cast<T*>(object);
  return nullptr;
}
template <class T>
std::size_t Size() {
  return sizeof(T);
}

// This pointer is constant-initialised, so it is already null when the constructors of the two
// records run. The plug-in is given its address and reaches the records through it.
FactoryRecord* gRecords = nullptr;
// A dialog resource names its controller and observer by these class ids, 0x7E101 and 0x7E102, as
// the JSON in the DialogResources test does.
FactoryRecord gController(gRecords, 0x7E101, &Create<TestController>, &Destroy<TestController>, &Size<TestController>);
FactoryRecord gObserver(gRecords, 0x7E102, &Create<TestObserver>, &Destroy<TestObserver>, &Size<TestObserver>);
PlugIn gPlugIn(&gRecords);

using host::DialogAct;

class Dialogs : public hosttest::HostFixture {
 protected:
  Dialogs() {
    gRecord = &record;
    std::string problem;
    // EXPECT is used because a fatal ASSERT cannot return from a constructor. On failure, problem
    // carries the reason into the test output.
    EXPECT_TRUE(session.Part<host::PluginHost>().AddPlugIn(gPlugIn, QDX_SOURCE_DIR "/tests/host/ui/dialog_test.rsrc", &problem))
        << problem;
  }
  // The record is destroyed before the HostFixture base, so the global is cleared first. Calls
  // made while the base is torn down are then dropped instead of written to a dead object.
  ~Dialogs() override { gRecord = nullptr; }

  // Queues a dialog, which RunQueued later runs against the script. The record must be empty
  // beforehand, because the last check compares the whole call list and not just what Open added.
  void Open(std::int32_t id) {
    InterfacePtr<IDialogMgr> mgr(GetExecutionContextSession(), kIID_DialogMgr);
    ASSERT_TRUE(mgr);
    InterfacePtr<IDialog> dialog(mgr->CreateNewDialog(RsrcSpec(WLocaleSetting::GetLocale(), kPlugin, kViewRsrcType, id),
                                                      IDialogMgr::kMovableModal));
    ASSERT_TRUE(dialog);
    dialog->Open();
    EXPECT_EQ(record.calls, std::vector<std::string>{}) << "Open must only queue";
  }
  host::DialogManager& Manager() { return session.Part<host::DialogManager>(); }

  Record record;
};

TEST_F(Dialogs, ADisabledOKIsRefusedUntilEnabledThenOKValidatesAppliesAndCloses) {
  Open(900);
  answers.ExpectDialog(900, {DialogAct::Press(0x602), DialogAct::Type(kName.Get(), u"typed"),
                             DialogAct::Press(kBrowse.Get()), DialogAct::Press(0x602)});
  Manager().RunQueued();
  // The first press on 0x602 adds nothing here because OK is still disabled. Typing into kName
  // adds nothing either, the kBrowse update enables OK, and the second press validates, applies
  // and then notifies.
  EXPECT_EQ(record.calls, (std::vector<std::string>{"initialize", "update 0x7E112 0x768 on 0x602", "validate",
                                                     "apply", "update 0x602 0x767 on 0x602"}));
  // "typed" rather than the initial "start" shows that apply reads the field as the script left
  // it.
  EXPECT_EQ(record.applied, u"typed");
  const auto dialogEvents = session.Events().Texts("dialog");
  EXPECT_NE(std::find(dialogEvents.begin(), dialogEvents.end(),
                      "dialog 900: press 0x602 refused: the widget is disabled"),
            dialogEvents.end());
  EXPECT_EQ(Manager().Ran(), std::vector<std::int32_t>{900});
}

TEST_F(Dialogs, AFailedValidationKeepsTheDialogOpenAndCancelClosesWithoutApplying) {
  Open(900);
  // kBrowse has to come first, or the press on OK would be refused and validation never reached.
  // The final press on 0x603 can only work if the dialog is still open.
  answers.ExpectDialog(900, {DialogAct::Press(kBrowse.Get()), DialogAct::Type(kName.Get(), u""),
                             DialogAct::Press(0x602), DialogAct::Press(0x603)});
  Manager().RunQueued();
  // OK's observer is notified even though validation failed, so an update for 0x602 does not prove
  // that the fields were applied.
  EXPECT_EQ(record.calls, (std::vector<std::string>{"initialize", "update 0x7E112 0x768 on 0x602", "validate",
                                                     "update 0x602 0x767 on 0x602", "update 0x603 0x767 on 0x602"}));
  EXPECT_TRUE(record.applied.empty());
}

TEST_F(Dialogs, ADialogOpenedFromAnotherOnesOKRunsAfterItCloses) {
  Open(900);
  // kNext is checked before OK is pressed because the observer looks at it during OK's
  // notification. Dialog 901 needs an expectation of its own, since the same RunQueued call runs
  // it too.
  answers.ExpectDialog(900, {DialogAct::Check(kNext.Get(), true), DialogAct::Press(kBrowse.Get()), DialogAct::Press(0x602)});
  answers.ExpectDialog(901, {DialogAct::Press(0x603)});
  Manager().RunQueued();
  EXPECT_EQ(Manager().Ran(), (std::vector<std::int32_t>{900, 901}));
  const auto events = session.Events().Texts("dialog");
  const auto closed900 = std::find(events.begin(), events.end(), "closed dialog 900");
  const auto opened901 = std::find(events.begin(), events.end(), "opened dialog 901");
  // Both searches must succeed before the iterators are compared, as an end iterator would make
  // the order check meaningless.
  ASSERT_NE(closed900, events.end());
  ASSERT_NE(opened901, events.end());
  EXPECT_LT(closed900, opened901);
  // The checkbox was not observed; "opened 901" came inside 900's OK.
  EXPECT_EQ(std::count(record.calls.begin(), record.calls.end(), "opened 901"), 1);
}

TEST_F(Dialogs, OnlyATriStateWidgetNotifiesItsTriStateObservers) {
  Open(900);
  answers.ExpectDialog(900, {DialogAct::Press(kAbout.Get()), DialogAct::Press(kPlainAbout.Get()), DialogAct::Press(0x603)});
  Manager().RunQueued();
  // Both buttons are attached on the tri-state interface and both are pressed, yet only kAbout,
  // 0x7E113, leaves an update. Attaching an observer is not enough if the widget's kind does not
  // notify on that interface.
  EXPECT_EQ(record.calls, (std::vector<std::string>{"initialize", "update 0x7E113 0x768 on 0x62B",
                                                     "update 0x603 0x767 on 0x602"}));
}

TEST_F(Dialogs, TypingNotifiesOnlyABoxWhoseResourceAsksForIt) {
  Open(900);
  answers.ExpectDialog(900, {DialogAct::Type(kName.Get(), u"a"), DialogAct::Type(kNotes.Get(), u"b"),
                             DialogAct::Type(kNotes.Get(), u""), DialogAct::Press(0x603)});
  Manager().RunQueued();
  // Three typing acts give two updates. The one in kName is silent, while "b" and the emptying of
  // kNotes each notify, so clearing a box counts as typing.
  EXPECT_EQ(record.calls, (std::vector<std::string>{"initialize", "update 0x7E115 0x7F000360 on 0x603",
                                                     "update 0x7E115 0x7F000360 on 0x603",
                                                     "update 0x603 0x767 on 0x602"}));
}

TEST(DialogResources, OnlyATextBoxMayAskToNotifyTyping) {
  const std::string text = R"({"format": "qdxhost-resources", "version": 1, "plugin": {"id": "0x7E100", "name": "P"},
    "dialogs": [{"id": 1, "title": "t", "controller": "0x7E101", "observer": "0x7E102",
      "widgets": [{"id": "0x7E112", "kind": "button", "notifies_typing": true}]}]})";
  // The flag on a button makes the whole parse throw instead of being ignored. No session is
  // needed, hence the plain TEST.
  EXPECT_THROW(host::ParsePluginResources(text, "bad.rsrc"), host::ResourceError);
}

TEST_F(Dialogs, TheAskedStateShowsTranslatedTitleAndInitialisedFields) {
  // Keeps a copy of the state it is asked about, so the test can inspect it after the dialog has
  // gone, and dismisses the dialog straight away.
  struct Peek : host::ScriptedAnswerProvider {
    host::DialogState seen;
    DialogAct ActInDialog(const host::DialogState& d) override {
      seen = d;
      return DialogAct::Dismiss();
    }
  } peek;
  session.SetAnswerProvider(&peek);
  Open(900);
  Manager().RunQueued();
  // The session was given a pointer to a local object, so the fixture's provider is put back
  // before that object goes out of scope.
  session.SetAnswerProvider(&answers);
  EXPECT_EQ(peek.seen.title, u"The first dialog");
  ASSERT_TRUE(peek.seen.Find(kName.Get()));
  // "start" and the disabled OK both come from InitializeDialogFields, so the script is first
  // asked after the fields have been set up.
  EXPECT_EQ(peek.seen.Find(kName.Get())->text, u"start");
  EXPECT_FALSE(peek.seen.Find(0x602)->enabled);
  EXPECT_EQ(peek.seen.Find(kAbout.Get())->kind, "tristate-button");
}

TEST_F(Dialogs, AStrictScriptReportsAnUnexpectedDialogAndALeftOverOne) {
  host::ScriptedAnswerProvider strict;
  session.SetAnswerProvider(&strict);
  Open(900);
  // The script expects 901 while 900 is the dialog queued. One mismatch therefore gives two
  // problems, one for the dialog that came and one for the expectation left over.
  strict.ExpectDialog(901, {});
  Manager().RunQueued();
  session.SetAnswerProvider(&answers);
  EXPECT_EQ(strict.Problems(), (std::vector<std::string>{"unexpected dialog 900", "expected dialog 901 never came"}));

  host::ScriptedAnswerProvider lingering;
  session.SetAnswerProvider(&lingering);
  // The first run left calls in the record, and Open would fail its check that the list is empty.
  record.calls.clear();
  Open(900);
  // The only act enables OK without closing anything, so the script runs out while 900 is still
  // open.
  lingering.ExpectDialog(900, {DialogAct::Press(kBrowse.Get())});
  Manager().RunQueued();
  session.SetAnswerProvider(&answers);
  EXPECT_EQ(lingering.Problems(), std::vector<std::string>{"dialog 900 still open after its acts"});
}

TEST_F(Dialogs, ADialogThePlugInDoesNotHaveIsNotMade) {
  InterfacePtr<IDialogMgr> mgr(GetExecutionContextSession(), kIID_DialogMgr);
  // The plug-in is known here but has no dialog 777, while the next call asks for 900 from an
  // unknown plug-in id. Each returns null and logs one error, which makes two.
  EXPECT_FALSE(mgr->CreateNewDialog(RsrcSpec(WLocaleSetting::GetLocale(), kPlugin, kViewRsrcType, 777), IDialogMgr::kMovableModal));
  EXPECT_FALSE(mgr->CreateNewDialog(RsrcSpec(WLocaleSetting::GetLocale(), PluginID(0x1), kViewRsrcType, 900), IDialogMgr::kMovableModal));
  EXPECT_EQ(session.Events().Texts("error").size(), 2u);
}

}  // namespace

namespace {

TEST_F(Dialogs, HidingNonCriticalAlertsSuppressesAlertsUntilShownAgain) {
  InterfacePtr<IDialogMgr> mgr(GetExecutionContextSession(), kIID_DialogMgr);
  ASSERT_TRUE(mgr);
  mgr->SetHideNonCriticalAlerts(kTrue);
  // While alerts are hidden, the call returns its default button, 2, without asking the script. No
  // expectation is queued, and the alert is not recorded.
  EXPECT_EQ(CAlert::ModalAlert(PMString("Go on?"), PMString("Yes"), PMString("No"), PMString(), 2, 0), 2);
  EXPECT_TRUE(session.Alerts().empty());
  mgr->SetHideNonCriticalAlerts(kFalse);
  answers.ExpectAlert(host::AlertKind::kInformation, u"Shown");
  EXPECT_EQ(CAlert::InformationAlert(PMString("Shown")), 1);
  // The count is one, not two, because the suppressed alert never reached the session's list.
  EXPECT_EQ(session.Alerts().size(), 1u);
}

}  // namespace
