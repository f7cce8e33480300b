// The variable table, variables and variable instances.
#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/text_variables.h"
#include "host/session/session.h"

namespace host {

namespace {

class TextVariableView final : public View<ITextVariable, ObjectBoss> {
 public:
  using View::View;
  WideString GetName() const override { return Field(&TextVariableRecord::name); }
  // kInvalidClass means the record is gone; the string getters can't show this, since an empty
  // string may also be a real value.
  ClassID GetType() const override {
    const auto* v = Owner().Record<TextVariableRecord>();
    return v ? v->type : kInvalidClass;
  }
  WideString GetCustomText() const override { return Field(&TextVariableRecord::custom_text); }
  WideString GetTextBefore() const override { return Field(&TextVariableRecord::text_before); }
  WideString GetTextAfter() const override { return Field(&TextVariableRecord::text_after); }

 private:
  // The pointer to member lets the string getters share one record lookup and one null check. The
  // result is built from the current record on each call.
  WideString Field(std::u16string TextVariableRecord::*member) const {
    const auto* v = Owner().Record<TextVariableRecord>();
    return v ? WideString(v->*member) : WideString();
  }
};

// Keys are positions in the document's list, from 1.
class TextVariableTableView final : public View<ITextVariableTable, ObjectBoss> {
 public:
  using View::View;
  std::int32_t GetCount() const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    return d ? static_cast<std::int32_t>(d->text_variables.size()) : 0;
  }
  // n counts from 0 while keys count from 1, so QueryNth(0) is the variable with key 1. The caller
  // takes over the reference that Instantiate returns.
  ITextVariable* QueryNth(std::int32_t n) const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    if (!d || n < 0 || static_cast<std::size_t>(n) >= d->text_variables.size()) return nullptr;
    return static_cast<ITextVariable*>(
        Owner().GetDataBase()->Instantiate(d->text_variables[static_cast<std::size_t>(n)], kIID_TextVariable));
  }
  // Names are compared unit by unit in UTF-16, so case matters, and the first of several equal
  // names wins. A UID without a variable record is skipped but still holds its position: in a list
  // of A, a missing one and B, B has key 3. Keys shift when the list changes, so don't store them
  // across edits.
  TextVariableEntry FindEntryByName(const WideString& name) const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    if (!d) return TextVariableEntry();
    for (std::size_t i = 0; i < d->text_variables.size(); ++i) {
      const auto* v = Owner().Doc().Data().Get<TextVariableRecord>(d->text_variables[i]);
      if (v && v->name == name.GetUTF16()) return TextVariableEntry(static_cast<std::int32_t>(i + 1));
    }
    return TextVariableEntry();
  }
  // uid is cleared before the checks, so a failed call never leaves an old value in it. With three
  // variables, keys 1 to 3 are valid and key 3 reads index 2; key 0, the not-found entry, fails.
  // Success says only that the position exists, not that the UID still has a variable record.
  bool16 GetUIDForKey(UID& uid, std::int32_t key) const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    uid = kInvalidUID;
    if (!d || key < 1 || static_cast<std::size_t>(key) > d->text_variables.size()) return kFalse;
    uid = d->text_variables[static_cast<std::size_t>(key - 1)];
    return kTrue;
  }
};

class TextVariableDeclarationView final : public View<ITextVariableDeclaration, ObjectBoss> {
 public:
  using View::View;
  WideString GetName() const override {
    const auto* v = Owner().Record<TextVariableRecord>();
    return v ? WideString(v->name) : WideString();
  }
  ClassID GetKind() const override {
    const auto* v = Owner().Record<TextVariableRecord>();
    return v ? v->type : kInvalidClass;
  }
  ErrorCode SetCustomText(const WideString& text) override {
    return Set(&TextVariableRecord::custom_text, "custom text", text);
  }
  ErrorCode SetTextBefore(const WideString& text) override {
    return Set(&TextVariableRecord::text_before, "text before", text);
  }
  ErrorCode SetTextAfter(const WideString& text) override {
    return Set(&TextVariableRecord::text_after, "text after", text);
  }

 private:
  // Each setter comes here with the field to write and a label for the command's description,
  // which gives the length of the text rather than the text itself. The closure captures the
  // document pointer, the UID and a copy of the text, and nothing of this view, so it doesn't
  // depend on the view or the caller's string still existing when it runs.
  ErrorCode Set(std::u16string TextVariableRecord::*member, const char* what, const WideString& text) {
    Document* doc = &Owner().Doc();
    Session& session = doc->GetSession();
    const UID uid = Owner().GetUID();
    InterfacePtr<ICommand> cmd(MakeCommand(
        session, kClass_SetVariableTextCmd, "SetVariableText",
        std::string("set ") + what + " of text variable " + std::to_string(uid) + " to " +
            std::to_string(text.Length()) + " units",
        [&session, doc, uid, member, value = text.GetUTF16()] {
          // Checked when the command runs, not when it is made, as the document or the variable
          // may have gone in between. The open test must stay first because the second one
          // dereferences doc.
          if (!session.IsOpen(doc) || !doc->Data().Get<TextVariableRecord>(uid)) return kFailure;
          // The record is fetched again through Edit() because Data() serves for reading only;
          // this is reached only after both checks have passed.
          doc->Edit().Get<TextVariableRecord>(uid)->*member = value;
          return kSuccess;
        }));
    return cmd ? session.ProcessCommand(cmd) : kFailure;
  }
};

class VariableInstanceNameView final : public View<IVariableInstanceName, ObjectBoss> {
 public:
  using View::View;
  // The name comes from the instance's own record and isn't checked against the variable table, so
  // looking it up there may find nothing.
  PMString GetVariableName() const override {
    const auto* v = Owner().Record<VariableInstanceRecord>();
    return v ? PMString(v->variable_name) : PMString();
  }
};

class VariableInstanceTextView final : public View<IVariableInstanceText, ObjectBoss> {
 public:
  using View::View;
  // Both arguments are ignored. The stored text is returned as it is; nothing is evaluated here.
  WideString GetCurrentText(std::int32_t, std::int32_t) const override {
    const auto* v = Owner().Record<VariableInstanceRecord>();
    return v ? WideString(v->current_text) : WideString();
  }
};

}  // namespace

// No tests are passed here, so an object with one of these class numbers but another kind of
// record still gets a view; the null checks in the views then give empty or invalid values.
void RegisterTextVariableViews(ClassRegistry& classes) {
  classes.Define<TextVariableView>(kClass_TextVariable, kIID_TextVariable);
  classes.Define<TextVariableDeclarationView>(kClass_TextVariable, kIID_TextVariableDeclaration);
  classes.Define<TextVariableTableView>(kClass_Document, kIID_VariableTable);
  classes.Define<VariableInstanceNameView>(kClass_TextVariableInstance, kIID_VariableInstanceName);
  classes.Define<VariableInstanceTextView>(kClass_TextVariableInstance, kIID_VariableInstanceText);
}

}  // namespace host
