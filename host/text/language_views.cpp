// The language lists of documents and of the application, their languages,
// and the commands that change a document's list.
#include <string>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/session/document_command.h"
#include "host/session/session_interfaces.h"
#include "host/text/languages.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// Serves languages from two sources behind the same interfaces. The application's list holds plain
// values in the session, so each successful query wraps a copy in a new object; a document's list
// holds UIDs, and its queries instantiate the object of that UID. Changes apply to documents alone
// and run as commands. Setting a dictionary name starts its command from the language view, while
// adding a language first stores a copy in the command's data view, which RunAddLanguage reads
// when the command runs.
std::string CodeText(std::uint16_t code) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "0x";
  // Takes four digits from the highest down, so leading zeros stay: for 0x0A1F the shifts 12, 8, 4
  // and 0 give 0, A, 1 and F.
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
  return out;
}

// A language of the application's list: a copy, gone with its last reference.
class AppLanguageBoss : public Boss {
 public:
  static constexpr BossKind kKind = BossKind::kLanguage;
  BossKind Kind() const override { return kKind; }
  AppLanguageBoss(Session& session, ApplicationLanguage language)
      : Boss(session, kClass_AppLanguage, BossLifetime::kReleasedAtZero), m_Language(std::move(language)) {}
  const ApplicationLanguage& Language() const { return m_Language; }

 private:
  ApplicationLanguage m_Language;
};

class AppLanguageView final : public View<ILanguage, AppLanguageBoss> {
 public:
  using View::View;
  std::uint16_t GetLanguageID() const override { return Owner().Language().code; }
  PMString GetLanguageName() const override { return PMString(Owner().Language().name); }
  PMString GetDictionaryName() const override { return PMString(Owner().Language().dictionary_name); }
  // The object holds a copy, so a name written here would not reach the application's list.
  ErrorCode SetDictionaryName(const PMString&) override { return kFailure; }
};

// Passes on the reference that Query took, which the caller has to release.
ILanguage* MakeAppLanguage(Session& session, const ApplicationLanguage& language) {
  auto* boss = new AppLanguageBoss(session, language);
  IPMUnknown* p = boss->Query(kIID_Language);
  // No reference was handed out in this case, so nothing else would destroy the object.
  if (!p) {
    delete boss;  // switched off for the class
    return nullptr;
  }
  return dynamic_cast<ILanguage*>(p);
}

class AppLanguageListView final : public View<ILanguageList> {
 public:
  using View::View;
  std::int32_t CountLanguages() const override { return static_cast<std::int32_t>(List().size()); }
  ILanguage* QueryNthLanguage(std::int32_t n) const override {
    // The sign is tested before the cast to an unsigned type. An empty list refuses every n, 0
    // included.
    if (n < 0 || static_cast<std::size_t>(n) >= List().size()) return nullptr;
    return MakeAppLanguage(Owner().GetSession(), List()[static_cast<std::size_t>(n)]);
  }
  ILanguage* QueryLanguageByID(std::uint16_t code) const override {
    // The first match wins. The list's Add accepts a repeated code, so a later entry with the same
    // code can be reached only by its position.
    for (const ApplicationLanguage& l : List()) {
      if (l.code == code) return MakeAppLanguage(Owner().GetSession(), l);
    }
    return nullptr;
  }

 private:
  // The reference is to the session's own list and not to a copy; a query copies the entry it
  // needs before returning.
  const std::vector<ApplicationLanguage>& List() const {
    return Owner().GetSession().Part<ApplicationLanguages>().All();
  }
};

class LanguageView final : public View<ILanguage, ObjectBoss> {
 public:
  using View::View;
  std::uint16_t GetLanguageID() const override {
    // The record is fetched on each call, so a name changed by a command shows at once, and a
    // language whose record is gone gives 0 here and empty strings below.
    const auto* l = Owner().Record<LanguageRecord>();
    return l ? l->code : 0;
  }
  PMString GetLanguageName() const override {
    const auto* l = Owner().Record<LanguageRecord>();
    return l ? PMString(l->name) : PMString();
  }
  PMString GetDictionaryName() const override {
    const auto* l = Owner().Record<LanguageRecord>();
    return l ? PMString(l->dictionary_name) : PMString();
  }
  ErrorCode SetDictionaryName(const PMString& name) override {
    // The UID and the text are copied into the command's functions, which therefore don't depend
    // on the caller's string or on this view.
    const UID uid = Owner().GetUID();
    const std::u16string text = name.GetUTF16();
    return RunDocumentCommand(
        Owner().Doc(), kClass_SetDictionaryNameCmd, "SetDictionaryName",
        "set the dictionary of language " + std::to_string(uid) + " to \"" + win::Utf16ToUtf8(text) + "\"",
        [uid](const DocumentData& data) { return data.Get<LanguageRecord>(uid) ? kSuccess : kFailure; },
        [uid, text](DocumentData& data) { data.Get<LanguageRecord>(uid)->dictionary_name = text; });
  }
};

class DocumentLanguageListView final : public View<ILanguageList, ObjectBoss> {
 public:
  using View::View;
  std::int32_t CountLanguages() const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    return d ? static_cast<std::int32_t>(d->languages.size()) : 0;
  }
  ILanguage* QueryNthLanguage(std::int32_t n) const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    // Positions count the stored UIDs, including one whose record is missing, so a position within
    // the count can still give null.
    if (!d || n < 0 || static_cast<std::size_t>(n) >= d->languages.size()) return nullptr;
    return Instantiate(d->languages[static_cast<std::size_t>(n)]);
  }
  ILanguage* QueryLanguageByID(std::uint16_t code) const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    if (!d) return nullptr;
    for (UID uid : d->languages) {
      const auto* l = Owner().Doc().Data().Get<LanguageRecord>(uid);
      if (l && l->code == code) {
        // When the record matches but no interface can be had, the search goes on to a later entry
        // with the same code instead of returning null at once.
        if (ILanguage* found = Instantiate(uid)) return found;
      }
    }
    return nullptr;
  }

 private:
  ILanguage* Instantiate(UID uid) const {
    // forget gives the pointer's reference to the caller; without it the temporary would release
    // the reference at the end of this statement.
    return InterfacePtr<ILanguage>(Owner().GetDataBase(), uid, kIID_Language).forget();
  }
};

class AddLanguageDataView final : public View<IAddLanguageCmdData, CommandBoss> {
 public:
  using View::View;
  void SetLanguage(const ILanguage* language) override {
    // A null language clears the mark but leaves the earlier values in place, so m_Set and not
    // m_Language tells whether there is something to add.
    m_Set = language != nullptr;
    if (!language) return;
    // The values are read now, so later changes to the language passed in don't affect the
    // command. The order is that of ApplicationLanguage: name, code, dictionary.
    m_Language = {language->GetLanguageName().GetUTF16(), language->GetLanguageID(),
                  language->GetDictionaryName().GetUTF16()};
  }
  bool m_Set = false;
  ApplicationLanguage m_Language;
};

// The item list's first entry is the document object whose list gains the
// language; a language of that code already in the list is not added twice.
ErrorCode RunAddLanguage(CommandBoss& cmd) {
  InterfacePtr<IAddLanguageCmdData> data(cmd.Self(), kIID_Language);
  // The interface has no way to read the language back, so the handler needs the concrete view.
  // Another implementation behind the same ID would give null here and fail the command.
  auto* view = dynamic_cast<AddLanguageDataView*>(data.get());
  const UIDRef list = cmd.Items().GetRef(0);
  // This has to come before the database is taken from the reference, and a command refused here
  // leaves no log entry.
  if (!view || !view->m_Set || !list.IsSet()) return kFailure;
  Document& doc = list.GetDataBase()->GetDocument();
  const UID owner = list.GetUID();
  const ApplicationLanguage language = view->m_Language;
  cmd.GetSession().Events().Add("command", "add language \"" + win::Utf16ToUtf8(language.name) + "\" (" +
                                               CodeText(language.code) + ") to the list of document " +
                                               win::Utf16ToUtf8(doc.Name()));
  return ApplyChecked(
      doc,
      [owner](const DocumentData& d) {
        // The target must be the root object, because the edit reaches the list through Root() and
        // not through this UID.
        return owner == d.root && d.Get<DocumentRecord>(owner) ? kSuccess : kFailure;
      },
      [language](DocumentData& d) {
        for (UID uid : d.Root()->languages) {
          const auto* l = d.Get<LanguageRecord>(uid);
          // The code alone decides. An entry with the same code but another name or dictionary
          // stays as it is, and the new values are dropped.
          if (l && l->code == language.code) return;
        }
        // The record is added first because the list stores the UID that Add returns.
        const UID added = d.Add(kClass_Language, LanguageRecord{language.name, language.code, language.dictionary_name});
        d.Root()->languages.push_back(added);
      });
}

}  // namespace

void RegisterLanguageViews(ClassRegistry& classes) {
  classes.Define<AppLanguageListView>(kClass_Session, kIID_LanguageList);
  classes.Define<AppLanguageView>(kClass_AppLanguage, kIID_Language);
  classes.Define<DocumentLanguageListView>(kClass_Document, kIID_LanguageList);
  classes.Define<LanguageView>(kClass_Language, kIID_Language);
  classes.Inherit(kClass_AddLanguageCmd, kClass_GenericCommand);
  // The ID is the one used for ILanguage on the two language classes, but on this command it
  // stands for IAddLanguageCmdData, so the class decides which type a pointer for this ID may be
  // cast to.
  classes.Define<AddLanguageDataView>(kClass_AddLanguageCmd, kIID_Language);
  RegisterCommandClass(kClass_AddLanguageCmd, "AddLanguage", &RunAddLanguage);
}

}  // namespace host

IPMUnknown* QuerySessionPreferences(PMIID iid) {
  // Without a session in the execution context the result is null. Otherwise the caller gets what
  // the session returns for the ID and has to release it.
  ISession* s = GetExecutionContextSession();
  return s ? s->QueryInterface(iid) : nullptr;
}
