// The document's and the application's language lists, adding a language
// to a document (0x2D08) and renaming a language's dictionary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/document/document_interfaces.h"
#include "host/layout/measurement_units.h"
#include "host/document/document.h"
#include "host/text/languages.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;

// Each test may alter the builder's records or the session's languages first, then calls Open(),
// and only then uses the helpers that read the document.
class Languages : public hosttest::HostFixture {
 protected:
  // English is in both lists and German only in the application's, so 0x0107 is a code the
  // document lacks until a test adds it.
  Languages() {
    english = b.Data().Add(kClass_Language, LanguageRecord{u"English: USA", 0x0409, u"en_US"});
    b.RootRecord().languages = {english};
    session.Part<ApplicationLanguages>().Add({u"English: USA", 0x0409, u"en_US"});
    session.Part<ApplicationLanguages>().Add({u"German: Reformed", 0x0107, u"de_DE_2006"});
  }
  // doc and db are null until this runs, and DocumentList(), AddLanguage() and Codes() all go
  // through them. It is kept out of the constructor so that a test can still empty the lists
  // beforehand.
  void Open() {
    doc = &b.Open(session);
    db = doc->GetDataBase();
  }
  InterfacePtr<ILanguageList> DocumentList() { return InterfacePtr<ILanguageList>(db, db->GetRootUID(), kIID_LanguageList); }
  InterfacePtr<ILanguageList> AppList() {
    return InterfacePtr<ILanguageList>::Adopt(QuerySessionPreferences(kIID_LanguageList));
  }
  // The import's steps: the item list is the document's list, the data the language.
  ErrorCode AddLanguage(const ILanguage* language) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_AddLanguageCmd));
    InterfacePtr<IAddLanguageCmdData> data(cmd, kIID_Language);
    if (!cmd || !data) return kFailure;
    // The item is the document's root, the same object DocumentList() asks for its list. An item
    // of another kind makes the command fail.
    cmd->SetItemList(UIDList(doc->RootRef()));
    data->SetLanguage(language);
    return CmdUtils::ProcessCommand(cmd);
  }
  // Queries the list afresh on each call, so it shows the state after the latest command. An entry
  // that cannot be queried gives 0, which makes the comparison fail instead of dereferencing null.
  std::vector<std::uint16_t> Codes() {
    std::vector<std::uint16_t> out;
    auto list = DocumentList();
    for (std::int32_t i = 0; i < list->CountLanguages(); ++i) {
      InterfacePtr<ILanguage> l(list->QueryNthLanguage(i));
      out.push_back(l ? l->GetLanguageID() : 0);
    }
    return out;
  }

  hosttest::DocumentBuilder b;
  UID english = 0;
  // Points at the document that b.Open() returns by reference; the fixture does not delete it.
  Document* doc = nullptr;
  IDataBase* db = nullptr;
};

TEST_F(Languages, BothListsAnswerByPositionAndByCode) {
  Open();
  auto docs = DocumentList();
  ASSERT_TRUE(docs);
  EXPECT_EQ(docs->CountLanguages(), 1);
  InterfacePtr<ILanguage> first(docs->QueryLanguageByID(0x0409));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetLanguageName().GetUTF16(), u"English: USA");
  EXPECT_EQ(first->GetDictionaryName().GetUTF16(), u"en_US");
  // The language found by code is the record the constructor added, identified by its UID.
  EXPECT_EQ(GetUIDRef(first.get()).GetUID(), english);
  EXPECT_FALSE(InterfacePtr<ILanguage>(docs->QueryLanguageByID(0x0107)));
  // With one language only position 0 exists, so 1 is the first position past the end. Both it and
  // -1 give null.
  EXPECT_FALSE(InterfacePtr<ILanguage>(docs->QueryNthLanguage(1)));
  EXPECT_FALSE(InterfacePtr<ILanguage>(docs->QueryNthLanguage(-1)));

  auto app = AppList();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->CountLanguages(), 2);
  InterfacePtr<ILanguage> german(app->QueryLanguageByID(0x0107));
  ASSERT_TRUE(german);
  EXPECT_EQ(german->GetDictionaryName().GetUTF16(), u"de_DE_2006");
  // The application's languages are configuration.
  EXPECT_EQ(german->SetDictionaryName(PMString(u"x")), kFailure);
  EXPECT_FALSE(InterfacePtr<ILanguage>(app->QueryLanguageByID(0x0C0C)));
  // The document's list is also its preferences.
  InterfacePtr<IDocumentObject> docObject(db, db->GetRootUID(), kIID_DocumentObject);
  // The count tells which list came back: the document's has 1 language, the application's 2.
  auto prefs = InterfacePtr<ILanguageList>::Adopt(QueryPreferences(kIID_LanguageList, docObject.get()));
  ASSERT_TRUE(prefs);
  EXPECT_EQ(prefs->CountLanguages(), 1);
}

TEST_F(Languages, AddingALanguageFromTheApplicationListAppendsItOnceAndIsLogged) {
  Open();
  InterfacePtr<ILanguage> german(AppList()->QueryLanguageByID(0x0107));
  EXPECT_EQ(AddLanguage(german), kSuccess);
  // The new language goes behind the existing one, so English keeps position 0.
  EXPECT_EQ(Codes(), (std::vector<std::uint16_t>{0x0409, 0x0107}));
  InterfacePtr<ILanguage> added(DocumentList()->QueryLanguageByID(0x0107));
  ASSERT_TRUE(added);
  EXPECT_EQ(added->GetLanguageName().GetUTF16(), u"German: Reformed");
  EXPECT_EQ(added->GetDictionaryName().GetUTF16(), u"de_DE_2006");
  EXPECT_TRUE(doc->IsModified());
  // A language the list has is not added again.
  EXPECT_EQ(AddLanguage(german), kSuccess);
  // The repeat also returns kSuccess, so only the count shows that nothing was added.
  EXPECT_EQ(Codes().size(), 2u);
  // Each run logs two entries, even the one that adds nothing, hence four texts for two calls.
  EXPECT_EQ(session.Events().Texts("command"),
            (std::vector<std::string>{"AddLanguage",
                                      "add language \"German: Reformed\" (0x0107) to the list of document Test.indd",
                                      "AddLanguage",
                                      "add language \"German: Reformed\" (0x0107) to the list of document Test.indd"}));
  // The command's own line is written inside it.
  for (const HostEvent& e : session.Events().Events()) {
    if (e.kind == "command") {
      EXPECT_EQ(e.depth, e.text == "AddLanguage" ? 0 : 1) << e.text;
    }
  }
}

TEST_F(Languages, AFailedOrIllFormedAddChangesNothing) {
  Open();
  InterfacePtr<ILanguage> german(AppList()->QueryLanguageByID(0x0107));
  // The 23 must come back both as the command's result and as the global error code. The later
  // calls expect kFailure instead, which shows that they fail on their own input and not on this
  // fault.
  session.Faults().FailCommand(kClass_AddLanguageCmd, 1, 0, 23);
  EXPECT_EQ(AddLanguage(german), 23);
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 23);
  EXPECT_EQ(Codes(), (std::vector<std::uint16_t>{0x0409}));
  EXPECT_FALSE(doc->IsModified());
  // No language given, and an item list that is not a document's list.
  EXPECT_EQ(AddLanguage(nullptr), kFailure);
  // Built by hand because AddLanguage() always passes the document's root.
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_AddLanguageCmd));
  InterfacePtr<IAddLanguageCmdData> data(cmd, kIID_Language);
  // The UID is valid and in the same database, but it names a language, so only the kind of item
  // is wrong.
  cmd->SetItemList(UIDList(db, english));
  data->SetLanguage(german);
  EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kFailure);
  EXPECT_EQ(Codes(), (std::vector<std::uint16_t>{0x0409}));
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(Languages, RenamingADictionaryIsACommand) {
  Open();
  InterfacePtr<ILanguage> l(db, english, kIID_Language);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->SetDictionaryName(PMString(u"en_GB")), kSuccess);
  EXPECT_EQ(l->GetDictionaryName().GetUTF16(), u"en_GB");
  // The setter alone produces this single entry, which names the language by its UID.
  EXPECT_EQ(session.Events().Texts("command"),
            std::vector<std::string>{"set the dictionary of language " + std::to_string(english) + " to \"en_GB\""});
  session.Faults().FailCommand(kClass_SetDictionaryNameCmd);
  EXPECT_EQ(l->SetDictionaryName(PMString(u"de")), kFailure);
  // Reads the stored record and not the interface: the failed rename must leave the en_GB that the
  // first one wrote.
  EXPECT_EQ(doc->Data().Get<LanguageRecord>(english)->dictionary_name, u"en_GB");
}

TEST_F(Languages, AnEmptyApplicationListAndADocumentWithoutLanguagesFindNothing) {
  session.Part<ApplicationLanguages>().Clear();
  // Only the root's list is emptied. The English record stays in the data, so the count of 0 below
  // shows that the list is what counts, not the records present.
  b.RootRecord().languages.clear();
  Open();
  EXPECT_EQ(AppList()->CountLanguages(), 0);
  EXPECT_FALSE(InterfacePtr<ILanguage>(AppList()->QueryLanguageByID(0x0409)));
  EXPECT_EQ(DocumentList()->CountLanguages(), 0);
}

}  // namespace
