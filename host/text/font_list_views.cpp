// The document font list and its families.
#include <string>

#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/session/document_command.h"
#include "host/text/font_list.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// Looks up and extends the ordered list of font families in a document's root record. That record
// holds only UIDs, and the names sit in separate family records, so a search by name walks the
// list and returns the first exact match. The list view reads directly but adds through a command,
// and uses this search to answer look-ups, to avoid a duplicate and to find the UID after adding.
UID FamilyNamed(const DocumentData& data, const std::u16string& name) {
  const DocumentRecord* d = data.Root();
  if (!d) return kInvalidUID;
  for (UID uid : d->font_families) {
    const auto* f = data.Get<FontFamilyRecord>(uid);
    // A UID whose record is missing is passed over and the search goes on.
    if (f && f->name == name) return uid;
  }
  return kInvalidUID;
}

class FontFamilyView final : public View<IFontFamily, ObjectBoss> {
 public:
  using View::View;
  PMString GetFamilyName() const override {
    const auto* f = Owner().Record<FontFamilyRecord>();
    return f ? PMString(f->name) : PMString();
  }
};

class DocumentFontListView final : public View<IDocumentFontList, ObjectBoss> {
 public:
  using View::View;
  std::int32_t GetFamilyCount() const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    return d ? static_cast<std::int32_t>(d->font_families.size()) : 0;
  }
  UID GetNthFamilyUID(std::int32_t n) const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    // Valid positions run from 0 to size - 1: with three families, 2 gives the last one and 3
    // gives kInvalidUID.
    if (!d || n < 0 || static_cast<std::size_t>(n) >= d->font_families.size()) return kInvalidUID;
    return d->font_families[static_cast<std::size_t>(n)];
  }
  UID GetFamilyUID(const PMString& name) const override { return FamilyNamed(Owner().Doc().Data(), name.GetUTF16()); }
  ErrorCode AddFamily(const PMString& name, std::int32_t option, UID* family) override {
    // Cleared first, so a failed command doesn't leave an old UID with the caller.
    if (family) *family = kInvalidUID;
    const std::u16string text = name.GetUTF16();
    Document& doc = Owner().Doc();
    const UID owner = Owner().GetUID();
    // The option goes into the log text alone and has no effect on what is added.
    const ErrorCode code = RunDocumentCommand(
        doc, kClass_AddFontFamilyCmd, "AddFontFamily",
        "add font family \"" + win::Utf16ToUtf8(text) + "\" (" + std::to_string(option) + ") to the font list",
        [owner, text](const DocumentData& d) {
          // The edit below uses Root() without a test and depends on this check.
          return owner == d.root && d.Root() && !text.empty() ? kSuccess : kFailure;
        },
        [text](DocumentData& d) {
          // A name already present leaves the data unchanged, and the existing family keeps its
          // place in the list.
          if (FamilyNamed(d, text) != kInvalidUID) return;
          d.Root()->font_families.push_back(d.Add(kClass_FontFamily, FontFamilyRecord{text}));
        });
    // The edit can't return the UID, so it is looked up by name, which works for a new family and
    // for one already there.
    if (code == kSuccess && family) *family = FamilyNamed(doc.Data(), text);
    return code;
  }
};

}  // namespace

void RegisterFontListViews(ClassRegistry& classes) {
  classes.Define<FontFamilyView>(kClass_FontFamily, kIID_FontFamily);
  classes.Define<DocumentFontListView>(kClass_Document, kIID_DocumentFontList);
}

}  // namespace host
