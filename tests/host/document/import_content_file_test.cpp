// What the import adds to a document (languages, font families, tints,
// links to files and their resources, the document setting) is kept by the
// document file, and a file of the previous version still opens.
#include <gtest/gtest.h>

#include <string>

#include "host/core/class_ids.h"
#include "host/document/document_file.h"
#include "tests/support/document_builder.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;

// Objects are added before the root names them, because the lists hold UIDs and the reader refuses
// one that names no object. The tint likewise needs the UID of its base swatch first.
DocumentData ImportContent() {
  DocumentBuilder b;
  DocumentData& d = b.Data();
  const UID english = d.Add(kClass_Language, LanguageRecord{u"English: USA", 0x0409, u"en_US"});
  const UID german = d.Add(kClass_Language, LanguageRecord{u"German", 0x0107, {}});
  const UID arial = d.Add(kClass_FontFamily, FontFamilyRecord{u"Arial"});
  const UID blue = b.Swatch(u"Blue", 5, {0, 0, 1});
  const UID tint = d.Add(kClass_Tint, TintRecord{blue, 40});
  const UID resource = d.Add(kClass_LinkResource, LinkResourceRecord{u"file:///images/a.tif"});
  const UID link = d.Add(kClass_FileLink, FileLinkRecord{resource, false, 12, 0x8C3C, 3});
  DocumentRecord& root = b.RootRecord();
  root.languages = {english, german};
  root.font_families = {arial};
  // Appending keeps the swatches already listed, while the other lists are replaced whole.
  root.swatches.push_back(tint);
  root.links = {link};
  root.setting_244 = 1;
  return b.Build();
}

// Equal data shows that reading loses nothing, and equal bytes that a second save changes nothing.
// Neither would notice a member renamed in both the writer and the reader, so the names are also
// looked up in the text.
TEST(ImportContentFile, EveryNewKindAndMemberRoundTrips) {
  const DocumentData data = ImportContent();
  const std::string bytes = WriteDocument(data);
  const DocumentData back = ReadDocument(bytes, "import.indd");
  EXPECT_EQ(back, data);
  EXPECT_EQ(WriteDocument(back), bytes);
  for (const char* member : {"\"kind\": \"language\"", "\"kind\": \"font_family\"", "\"kind\": \"tint\"",
                             "\"kind\": \"link_resource\"", "\"kind\": \"file_link\"", "\"setting_244\": 1",
                             "\"languages\": [", "\"font_families\": [", "\"links\": [", "\"linked\": false",
                             "\"dictionary_name\": \"en_US\""}) {
    EXPECT_NE(bytes.find(member), std::string::npos) << member;
  }
}

TEST(ImportContentFile, AVersionOneFileOpensWithEverythingNewEmpty) {
  // The lengths must agree with the text: "Hi" and its paragraph mark are 3 units, as are
  // own_length and both runs. The root object leaves the newer members out altogether.
  const std::string v1 =
      "{\"format\":\"qdxhost-document\",\"version\":1,\"root\":1,\"next_uid\":3,\"objects\":[\n"
      "{\"uid\":1,\"kind\":\"document\",\"stories\":[2],\"swatches\":[]},\n"
      "{\"uid\":2,\"kind\":\"story\",\"text\":\"Hi\\r\",\"own_length\":3,"
      "\"paragraph_runs\":[{\"length\":3}],\"character_runs\":[{\"length\":3}]}]}";
  const DocumentData data = ReadDocument(v1, "old.indd");
  const DocumentRecord* root = data.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->languages.empty());
  EXPECT_TRUE(root->font_families.empty());
  EXPECT_TRUE(root->links.empty());
  EXPECT_EQ(root->setting_244, 0);
  // Saving raises the version to 2. The search must stop at 36, the length of the text before the
  // member, so a missing version (npos) fails as well as a misplaced one.
  EXPECT_EQ(WriteDocument(data).find("\"version\": 2,"), std::string("{\n  \"format\": \"qdxhost-document\",\n  ").size());
}

TEST(ImportContentFile, DamagedNewMembersAreRefused) {
  const std::string head = "{\"format\":\"qdxhost-document\",\"version\":2,\"root\":1,\"next_uid\":4,\"objects\":[";
  // Each case has one fault, and message is only a fragment of the error expected for it.
  const struct {
    std::string objects;
    std::string message;
  } cases[] = {
      {"{\"uid\":1,\"kind\":\"document\",\"languages\":[9]}", "names no object"},
      {"{\"uid\":1,\"kind\":\"document\",\"setting_244\":70000}", "out of range"},
      {"{\"uid\":1,\"kind\":\"document\"},{\"uid\":2,\"kind\":\"language\",\"code\":-1}", "out of range"},
      {"{\"uid\":1,\"kind\":\"document\"},{\"uid\":2,\"kind\":\"tint\",\"base\":7,\"percent\":5}", "names no object"},
      {"{\"uid\":1,\"kind\":\"document\"},{\"uid\":2,\"kind\":\"file_link\",\"linked\":1}", "true or false"},
      {"{\"uid\":1,\"kind\":\"document\"},{\"uid\":2,\"kind\":\"link_resource\",\"url\":\"x\"}", "unknown member"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.objects);
    try {
      // A normal return reaches the failure below; an exception of another type is not caught here
      // and fails the test too.
      ReadDocument(head + c.objects + "]}", "bad.indd");
      ADD_FAILURE() << "read";
    } catch (const DocumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
