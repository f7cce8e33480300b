/*
 * Checks how Windows locale ids turn into the host's language codes, spelling variants and
 * dictionary names, and how a document gets a language entry for such an id. The first three tests
 * feed tables of inputs to plain functions and need no document. The fixture tests must call Open
 * first, since Find uses the database it sets; Find looks in the document's list, then adds what
 * the application's list knows through a command. Both halves meet in the 16-bit code,
 * sub-language in the high byte and language in the low: 0x407 gives 19 and 1, hence 0x0113.
 */
#include "import/engine/languages.h"

#include <gtest/gtest.h>

namespace {

TEST(Languages, LanguageCodesByLCID) {
  struct Case {
    std::uint32_t lcid, language, sub;
  };
  // The sub-language is not simply the id's upper bits: 0x801 >> 10 is 2 but the answer is 3, and
  // 0x416 >> 10 is 1 but the answer is 2. A pair of 65535 marks the group of no language, a pair
  // of 0 an id that is not known.
  const Case cases[] = {{0x407, 19, 1},        {0x807, 19, 2},       {0x409, 13, 1},     {0x3809, 13, 13},
                        {0x401, 1, 1},         {0x801, 1, 3},        {0x4001, 1, 17},    {0x416, 32, 2},
                        {0x816, 32, 1},        {0x200C, 18, 18},     {0x500A, 38, 20},   {0x435, 90, 1},
                        {0x0, 65535, 65535},   {0x429, 65535, 65535}, {0x873, 65535, 65535},
                        {0x9999, 0, 0},        {0x1, 0, 0},          {0xFFFFFFFF, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(LCIDToLanguageID(c.lcid), c.language) << std::hex << c.lcid;
    EXPECT_EQ(LCIDToSubLanguage(c.lcid), c.sub) << std::hex << c.lcid;
  }
}

TEST(Languages, SpellingVariantsAndDictionaryNames) {
  IniOptions settings(0u);
  settings.m_Spelling = {2, 2, 1, 0, 1};  // NLD, DEU, PTG, DES, ENU
  EXPECT_EQ(GetSpellingVariant(0x413, &settings), 2);
  EXPECT_EQ(GetSpellingVariant(0x407, &settings), 2);
  EXPECT_EQ(GetSpellingVariant(0x816, &settings), 1);
  // A stored 0 is a real variant, so "no variant" has to be -1, as for French and for null
  // settings below.
  EXPECT_EQ(GetSpellingVariant(0x807, &settings), 0);
  EXPECT_EQ(GetSpellingVariant(0x409, &settings), 1);
  EXPECT_EQ(GetSpellingVariant(0x40C, &settings), -1);
  EXPECT_EQ(GetSpellingVariant(0x407, nullptr), -1);

  struct Name {
    std::uint32_t lcid;
    std::int32_t variant;
    const char* name;
  };
  // A variant without a name gives an empty string, even one the settings can hold: 2 for 0x413 is
  // returned above but names no dictionary.
  const Name names[] = {{0x407, 2, "de_DE_2006"},     {0x407, 3, ""},          {0x413, 2, ""},
                        {0x413, 1, "nl_NL_2005"},     {0x409, 0, "English: USA"}, {0x807, 1, "de_CH_2006"},
                        {0x816, 1, "Portuguese: Orthographic Agreement"},         {0x816, -1, ""},
                        {0x40C, 0, ""}};
  for (const Name& n : names) {
    EXPECT_EQ(GetDictionaryLanguageName(n.lcid, n.variant).GetPlatformString(), n.name) << n.lcid << " " << n.variant;
  }
}

TEST(Languages, AttLangTakesOnlyAKnownVariant) {
  EXPECT_EQ(ParseSpellingVariant(u"0"), 0);
  EXPECT_EQ(ParseSpellingVariant(u"2"), 2);
  // The whole string must be one digit from 0 to 2: "12" and "1 " begin with a valid digit and
  // still fail, and 2147483648 is one more than a signed 32-bit integer holds.
  for (const char16_t* bad : {u"3", u"-1", u"12", u"", u"x", u"2147483648", u"1 "}) {
    EXPECT_EQ(ParseSpellingVariant(bad), -1);
  }
  EXPECT_EQ(ParseSpellingVariant(nullptr), -1);
}

}  // namespace

#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/document/document_interfaces.h"
#include "host/text/languages.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

class DocumentLanguages : public hosttest::HostFixture {
 protected:
  // German (0x0113) in the document; French (0x0112) and, when asked, the
  // 65535 group (0xFFFF) in the application's list.
  void Open(bool group) {
    hosttest::DocumentBuilder b;
    german = b.Object(kClass_Language, host::LanguageRecord{u"German", 0x0113, u"German: Reformed"});
    b.RootRecord().languages.push_back(german);
    auto& app = session.Part<host::ApplicationLanguages>();
    app.Add({u"French", 0x0112, u"French"});
    if (group) app.Add({u"[No Language]", 0xFFFF, u""});
    doc = &b.Open(session);
    db = doc->GetDataBase();
  }
  std::uint32_t Find(std::uint32_t lcid) {
    InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
    InterfacePtr<IPMUnknown> list(db, db->GetRootUID(), kIID_LanguageList);
    return FindOrAddDocumentLanguage(lcid, list.get(), document.get());
  }
  std::size_t Commands() { return session.Events().Texts("command").size(); }
  std::uint16_t Code(UID uid) {
    InterfacePtr<ILanguage> language(db, uid, kIID_Language);
    // 0 stands for a UID without a language and differs from both codes the tests expect.
    return language ? language->GetLanguageID() : 0;
  }

  UID german = 0;
  host::Document* doc = nullptr;
  IDataBase* db = nullptr;
};

TEST_F(DocumentLanguages, FoundAddedOrRefused) {
  Open(false);
  // In the document: found without a command.
  EXPECT_EQ(Find(0x407), german);
  EXPECT_EQ(Commands(), 0u);
  // Not in the table, and the 65535 group the application does not know:
  // nothing is added.
  EXPECT_EQ(Find(0x9999), 0u);
  EXPECT_EQ(Find(0x429), 0u);
  EXPECT_EQ(Find(0x0), 0u);
  EXPECT_EQ(Commands(), 0u);
  EXPECT_EQ(doc->Data().Root()->languages.size(), 1u);
  // Known to the application: added through the command, found after.
  const UID french = Find(0x40C);
  EXPECT_NE(french, 0u);
  EXPECT_EQ(Code(french), 0x0112);
  EXPECT_GT(Commands(), 0u);
  EXPECT_EQ(Find(0x80C), 0u);  // French (Belgium): sub-language 2, unknown
  // The same UID again: the added entry is reused, not added twice.
  EXPECT_EQ(Find(0x40C), french);
}

TEST_F(DocumentLanguages, TheGroupOfNoLanguageTakesTheApplicationsList) {
  Open(true);
  const UID none = Find(0x429);
  EXPECT_NE(none, 0u);
  EXPECT_EQ(Code(none), 0xFFFF);
  // 0x0 falls in the same group as 0x429, so it gets the entry just added.
  EXPECT_EQ(Find(0x0), none);
}

TEST_F(DocumentLanguages, AFailedCommandAddsNothing) {
  Open(false);
  // Set before Find so that the add itself fails; the answer is then 0 and German stays the list's
  // one entry.
  session.Faults().FailCommand(kClass_AddLanguageCmd);
  EXPECT_EQ(Find(0x40C), 0u);
  EXPECT_EQ(doc->Data().Root()->languages.size(), 1u);
}

}  // namespace
