// Dimport as the host finds it: the import provider by its service and its
// candidate test, and the about action of its action component.
#include <gtest/gtest.h>

#include "host/books/open_commands.h"
#include "host/core/create_object.h"
#include "host/core/interface_ptr.h"
#include "host/plugins/plugin_host.h"
#include "host/plugins/service_registry.h"
#include "host/session/session_interfaces.h"
#include "host/ui/action_component.h"
#include "tests/support/host_fixture.h"

namespace {

// Base of the ids used below; P + 0x65, for example, is 0xb4f65.
constexpr std::uint32_t P = 0xb4f00;

class DimportLoaded : public hosttest::HostFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(session.Part<host::PluginHost>().LoadFolder(QDX_PLUGINS_DIR).empty()); }
  // Goes from the session's service registry to the provider object and then to its import
  // interface. Exactly one import provider is expected, which is why index 0 is enough. A failed
  // EXPECT doesn't stop the function, so callers test the returned pointer themselves.
  InterfacePtr<IImportProvider> Provider() {
    InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), kIID_ServiceRegistry);
    EXPECT_EQ(registry->GetServiceProviderCount(kService_ImportProvider), 1);
    EXPECT_EQ(registry->GetServiceProviderImplementationID(kService_ImportProvider, 0), ImplementationID(P + 0x65));
    InterfacePtr<IPMUnknown> object(registry->QueryNthServiceProvider(kService_ImportProvider, 0));
    return InterfacePtr<IImportProvider>(object, kIID_ImportProvider);
  }
};

TEST_F(DimportLoaded, TheCandidateTestClaimsOnlyTheContainersExtension) {
  InterfacePtr<IImportProvider> provider = Provider();
  ASSERT_TRUE(provider);
  struct Case {
    const char* file;
    std::uint32_t type;
    // 2 where the provider claims the file, 0 where it declines.
    std::int32_t want;
  };
  // The extension is compared without regard to case and as a whole, counted from the last dot:
  // "a.qdxold" and "a.qdx.txt" are both declined.
  const Case cases[] = {
      {"/t/a.qdx", kNullFileType, 2},
      {"/t/a.QDX", kNullFileType, 2},
      {"/t/a.Qdx", 0x54455854, 2},       // a type code the host knows does not decide either
      {"/t/a.qdxold", kNullFileType, 0},
      {"/t/a.qd", kNullFileType, 0},
      {"/t/qdx", kNullFileType, 0},       // no extension
      {"/t/a.qdx.txt", 0x54455854, 0},
      {"/t/a.indd", kNullFileType, 0},    // a document
      {"/t/a.indb", kNullFileType, 0},    // a book
      {"/t/a.pdf", 0x50444620, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(provider->CanImportThisFile(ImportCandidate(IDFile(c.file), c.type)), c.want) << c.file;
  }
}

TEST_F(DimportLoaded, AnImportWithoutStreamFailsWithoutDocument) {
  InterfacePtr<IImportProvider> provider = Provider();
  ASSERT_TRUE(provider);
  // Passed in unset, so the check at the end shows that the failed import stored no document
  // reference.
  UIDRef result;
  UIDRef reserved;
  PMString message;
  EXPECT_NE(provider->ImportThis(nullptr, nullptr, 0, &result, &reserved, &message), kSuccess);
  EXPECT_FALSE(message.IsEmpty());
  EXPECT_FALSE(result.IsSet());
}

TEST_F(DimportLoaded, OnlyTheAboutActionShowsTheAboutBox) {
  // The object is requested by kIID_ActionComponent, the interface the result is cast to.
  auto component = InterfacePtr<IActionComponent>::Adopt(
      static_cast<IActionComponent*>(CreateObject(ClassID(P + 0x81), kIID_ActionComponent)));
  ASSERT_TRUE(component);
  // 0x63 and 0x65 enclose the about action's 0x64, so a comparison that is off by one, or a range,
  // would show a box here.
  for (std::uint32_t other : {P + 0x63, P + 0x65, P, P + 0x00 + 0x03}) {
    component->DoAction(nullptr, ActionID(other), GSysPoint(), nullptr);
  }
  // Checked before the about action runs; the single alert counted afterwards must therefore be
  // its own.
  EXPECT_TRUE(session.Alerts().empty());

  // A part of the message is enough for the queued answer; the whole text is compared below.
  answers.ExpectAlert(host::AlertKind::kModal, u"Dimport writes the translated text");
  component->DoAction(nullptr, ActionID(P + 0x64), GSysPoint(), nullptr);
  ASSERT_EQ(session.Alerts().size(), 1u);
  const host::AlertRequest& shown = session.Alerts()[0].request;
  EXPECT_EQ(shown.message,
            PMString("Dimport writes the translated text of QDX containers back into documents."));
  ASSERT_FALSE(shown.buttons.empty());
  EXPECT_EQ(shown.buttons[0], PMString("OK"));
  // Buttons are counted from one here, so 1 means buttons[0].
  EXPECT_EQ(shown.defaultButton, 1);
}

}  // namespace
