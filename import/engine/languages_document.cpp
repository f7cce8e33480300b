// Finding and adding the document's language (the host's language lists).
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/core/uid_list.h"
#include "host/document/document_interfaces.h"
#include "host/text/languages.h"
#include "import/engine/languages.h"

namespace {

// Walks the list from the start and returns the UID of the first language whose two code parts
// both match. A null list counts as one without a match.
UID Find(const ILanguageList* list, std::uint16_t id, std::int16_t sub) {
  if (!list) return kInvalidUID;
  const std::int32_t count = list->CountLanguages();
  for (std::int32_t i = 0; i < count; ++i) {
    InterfacePtr<ILanguage> language(list->QueryNthLanguage(i));
    if (!language) continue;
    const std::uint16_t code = language->GetLanguageID();
    // The low byte is the language and the high byte the sub-language: 0x213 matches id 19 and sub
    // 2. An id of 65535 can never match here, since the low byte is at most 255.
    if ((code & 0xFF) == id && static_cast<std::int16_t>(code) >> 8 == sub) return GetUIDRef(language.get()).GetUID();
  }
  return kInvalidUID;
}

}  // namespace

std::uint32_t FindOrAddDocumentLanguage(const std::uint32_t& lcid, IPMUnknown* documentLanguages,
                                        [[maybe_unused]] IDocument* document) {
  const std::uint32_t languageID = LCIDToLanguageID(lcid);
  // Not in the table: no language, and nothing asked of the host.
  if (languageID == 0) return kInvalidUID;
  const std::uint16_t id = static_cast<std::uint16_t>(languageID);
  const std::uint16_t sub = static_cast<std::uint16_t>(LCIDToSubLanguage(lcid));
  InterfacePtr<ILanguageList> list(documentLanguages, kIID_LanguageList);
  if (const UID found = Find(list.get(), id, static_cast<std::int16_t>(sub)); found != kInvalidUID) return found;

  // The same layout the other way round: 2 << 8 | 19 is 0x213. The 65535 rows become 0xFFFF after
  // the cut to 16 bits.
  const std::uint16_t code = static_cast<std::uint16_t>(sub << 8 | id);
  auto application = InterfacePtr<ILanguageList>::Adopt(QuerySessionPreferences(kIID_LanguageList));
  // Find lets a null document list pass, but the command below needs that list as its target.
  if (!application || !list) return kInvalidUID;
  InterfacePtr<ILanguage> language(application->QueryLanguageByID(code));
  if (!language) return kInvalidUID;
  InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kClass_AddLanguageCmd));
  InterfacePtr<IAddLanguageCmdData> data(command.get(), kIID_Language);
  if (!command || !data) return kInvalidUID;
  // The command's target is the document's list, while the language to add comes from the
  // application's.
  command->SetItemList(UIDList(GetUIDRef(list.get())));
  data->SetLanguage(language.get());
  if (CmdUtils::ProcessCommand(command.get()) != kSuccess) return kInvalidUID;
  InterfacePtr<ILanguageList> again(documentLanguages, kIID_LanguageList);
  if (!again) return kInvalidUID;
  // The UID must come from the document's own list: the language found above belongs to the
  // application, and its UID would mean nothing in the document.
  InterfacePtr<ILanguage> added(again->QueryLanguageByID(code));
  return added ? GetUIDRef(added.get()).GetUID() : kInvalidUID;
}
