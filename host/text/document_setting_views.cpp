// The document setting 0x244 with its command 0x23D, and recomposition.
#include <limits>
#include <string>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/command_data.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/session/document_command.h"
#include "host/session/session.h"
#include "host/text/document_setting.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// Reads and changes one number in the document record, and asks for recomposition. Get reads the
// record directly, while a change goes through a command: its target and value sit in data
// interfaces on the command object, and RunDocSetting takes them from there and hands a check and
// an edit to ApplyChecked. Recomposition either logs a request or runs a command that has neither
// a check nor an edit of its own. The registration ties the views to the document class and the
// handler to its command class.
class DocSettingView final : public View<IDocSetting, ObjectBoss> {
 public:
  using View::View;
  std::uint16_t Get() const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    // A missing record also gives 0, so the caller can't tell it from a stored 0.
    return d ? d->setting_244 : 0;
  }
};

class RecomposerView final : public View<IRecomposer, ObjectBoss> {
 public:
  using View::View;
  void InvalidateAll(std::int32_t flags) override {
    Owner().GetSession().Events().Add("document", "mark every story of " + win::Utf16ToUtf8(Owner().Doc().Name()) +
                                                      " for recomposition (" + std::to_string(flags) + ")");
  }
  ErrorCode RecomposeAll() override {
    return RunDocumentCommand(Owner().Doc(), kClass_RecomposeCmd, "Recompose",
                              "recompose every story of " + win::Utf16ToUtf8(Owner().Doc().Name()), nullptr,
                              nullptr);
  }
};

// Data 0x1004 names the document object, 0x1003 the new value (0..65535).
ErrorCode RunDocSetting(CommandBoss& cmd) {
  InterfacePtr<ITargetData> target(cmd.Self(), kIID_TargetData);
  InterfacePtr<IIntData> value(cmd.Self(), kIID_IntData);
  // Both interfaces are tested before they are used, and an unset target or value fails here,
  // before anything is logged.
  if (!target || !value || !value->IsSet() || !target->GetRef().IsSet()) return kFailure;
  const UIDRef ref = target->GetRef();
  const std::int32_t v = value->Get();
  Document& doc = ref.GetDataBase()->GetDocument();
  cmd.GetSession().Events().Add("command", "set the document setting 0x244 of " + win::Utf16ToUtf8(doc.Name()) +
                                               " to " + std::to_string(v));
  // This follows the log entry, so a refused value still shows in the log. 65535 passes; without
  // the test, 65536 would turn into 0 in the cast below and -1 into 65535.
  if (v < 0 || v > std::numeric_limits<std::uint16_t>::max()) return kFailure;
  const UID owner = ref.GetUID();
  // The edit dereferences Root() without a test of its own and relies on the check, which accepts
  // the root object alone.
  return ApplyChecked(
      doc, [owner](const DocumentData& d) { return owner == d.root && d.Root() ? kSuccess : kFailure; },
      [v](DocumentData& d) { d.Root()->setting_244 = static_cast<std::uint16_t>(v); });
}

}  // namespace

void RegisterDocumentSettingViews(ClassRegistry& classes) {
  classes.Define<DocSettingView>(kClass_Document, kIID_DocSetting);
  classes.Define<RecomposerView>(kClass_Document, kIID_Recomposer);
  DefineCommandData(classes, kClass_DocSettingCmd, true, true, false);
  RegisterCommandClass(kClass_DocSettingCmd, "DocSetting", &RunDocSetting, true);
}

}  // namespace host
