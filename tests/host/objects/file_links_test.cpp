// Links to files: their views, unlinking and relinking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document_interfaces.h"
#include "host/document/document.h"
#include "host/objects/file_links.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;

// The constructor only fills the builder, so each test calls Open first: until then doc and db are
// null, and L and Uri have no document to read. The UIDs are set in the constructor and stay the
// same once the document is open.
class FileLinks : public hosttest::HostFixture {
 protected:
  FileLinks() {
    DocumentData& d = b.Data();
    // The resources go in before the links, since a link record stores the UID of its resource.
    image = d.Add(kClass_LinkResource, LinkResourceRecord{u"file:///old/a.tif"});
    other = d.Add(kClass_LinkResource, LinkResourceRecord{u"file:///old/b.eps"});
    // The fields after the resource are the linked state, object number, link class and kind. The
    // first two links share one resource and the third is alone on the other, so a relink by
    // resource has to reach two links and leave one.
    first = d.Add(kClass_FileLink, FileLinkRecord{image, true, 11, 0x8C3C, 1});
    second = d.Add(kClass_FileLink, FileLinkRecord{image, true, 12, 0x8C3C, 1});
    third = d.Add(kClass_FileLink, FileLinkRecord{other, true, 13, 0x8C3C, 2});
    b.RootRecord().links = {first, second, third};
  }
  void Open() {
    doc = &b.Open(session);
    db = doc->GetDataBase();
  }
  // Both readers dereference the record without a check, so the UID must name a record of the type
  // asked for. They go through doc->Data() on each call and therefore show the state after the
  // latest command.
  const FileLinkRecord& L(UID uid) { return *doc->Data().Get<FileLinkRecord>(uid); }
  std::u16string Uri(UID resource) { return doc->Data().Get<LinkResourceRecord>(resource)->uri; }

  hosttest::DocumentBuilder b;
  UID image = 0, other = 0, first = 0, second = 0, third = 0;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
};

TEST_F(FileLinks, LinksAnswerTheirNumbersResourceAndState) {
  Open();
  EXPECT_EQ(DocumentLinks(doc->Data()), (std::vector<UID>{first, second, third}));
  EXPECT_EQ(ResourceOfLink(doc->Data(), third), other);
  // The UID exists but belongs to a resource, so the look-up has to check the type of the record,
  // not just its presence.
  EXPECT_EQ(ResourceOfLink(doc->Data(), image), kInvalidUID);
  InterfacePtr<IFileLink> link(db, second, kIID_FileLink);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->GetObjectNumber(), 12u);
  EXPECT_EQ(link->GetLinkClass(), 0x8C3Cu);
  EXPECT_EQ(link->GetResourceUID(), image);
  EXPECT_EQ(link->GetLinkKind(), 1u);
  EXPECT_EQ(link->IsLinked(), kTrue);
  InterfacePtr<ILinkResource> resource(db, link->GetResourceUID(), kIID_LinkResource);
  ASSERT_TRUE(resource);
  EXPECT_EQ(resource->GetURI().GetUTF16(), u"file:///old/a.tif");
  // The book walk's list of links (utility 0xA480).
  InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
  UIDList links;
  // The list is made without a database, and GetLinks has to supply it along with the UIDs.
  UtilsBoss::Query<ILinkListUtils>()->GetLinks(document, links);
  EXPECT_EQ(links.GetDataBase(), db);
  ASSERT_EQ(links.Length(), 3);
  EXPECT_EQ(links.At(2), third);
  UIDList none;
  UtilsBoss::Query<ILinkListUtils>()->GetLinks(nullptr, none);
  EXPECT_TRUE(none.IsEmpty());
}

// Unlinking keeps the resource and its URI; relinking by resource gives it
// the new URI and names every link it relinked, once each.
TEST_F(FileLinks, UnlinkThenRelinkByResourceAndByNumbers) {
  Open();
  EXPECT_EQ(UnlinkLinks(*doc, UIDList(db, first)), kSuccess);
  UIDList rest(db);
  rest.Append(second);
  rest.Append(third);
  EXPECT_EQ(UnlinkLinks(*doc, rest), kSuccess);
  // The flag is the only thing that unlinking clears: the link still holds its resource UID, which
  // is what lets the later relink by resource find it.
  for (UID l : {first, second, third}) EXPECT_FALSE(L(l).linked);
  EXPECT_EQ(L(first).resource, image);
  EXPECT_EQ(Uri(image), u"file:///old/a.tif");

  std::vector<UID> relinked;
  EXPECT_EQ(RelinkResource(*doc, image, u"file:///new/a.tif", &relinked), kSuccess);
  EXPECT_EQ(relinked, (std::vector<UID>{first, second}));
  EXPECT_TRUE(L(first).linked);
  EXPECT_FALSE(L(third).linked);
  EXPECT_EQ(Uri(image), u"file:///new/a.tif");

  UID found = 0;
  // Object number, class, kind and resource together pick the link; the next test passes the same
  // three numbers with the wrong resource and gets a failure.
  EXPECT_EQ(RelinkLink(*doc, 13, 0x8C3C, 2, other, &found), kSuccess);
  EXPECT_EQ(found, third);
  EXPECT_TRUE(L(third).linked);
  // Each call above gives one command, in call order. Unlinking two links at once is therefore one
  // entry with both UIDs, not two entries.
  EXPECT_EQ(session.Events().Texts("command"),
            (std::vector<std::string>{"unlink links " + std::to_string(first),
                                      "unlink links " + std::to_string(second) + ", " + std::to_string(third),
                                      "relink resource " + std::to_string(image) + " to file:///new/a.tif",
                                      "relink the link of object 13 to resource " + std::to_string(other)}));
}

TEST_F(FileLinks, RefusedAndFailedCommandsChangeNothing) {
  Open();
  // This is a copy, so later changes to the document can't reach it and the comparison at the end
  // means something.
  const DocumentData before = doc->Data();
  UIDList mixed(db);
  mixed.Append(first);
  mixed.Append(image);  // a resource, not a link
  EXPECT_EQ(UnlinkLinks(*doc, mixed), kFailure);
  // The list starts with a stray value to show that a refused relink empties it instead of leaving
  // old UIDs for the caller. The 9 in found below does the same for the single link.
  std::vector<UID> relinked{7};
  EXPECT_EQ(RelinkResource(*doc, first, u"file:///x", &relinked), kFailure);  // not a resource
  EXPECT_TRUE(relinked.empty());
  EXPECT_EQ(RelinkResource(*doc, image, u"", &relinked), kFailure);
  UID found = 9;
  EXPECT_EQ(RelinkLink(*doc, 13, 0x8C3C, 2, image, &found), kFailure);  // no such link
  EXPECT_EQ(found, kInvalidUID);
  session.Faults().FailCommand(kClass_UnlinkCmd);
  EXPECT_EQ(UnlinkLinks(*doc, UIDList(db, first)), kFailure);
  // The count of 2 covers both calls that follow, as relinking by resource and relinking by
  // numbers run the same command class.
  session.Faults().FailCommand(kClass_RelinkCmd, 2);
  EXPECT_EQ(RelinkResource(*doc, image, u"file:///new", &relinked), kFailure);
  EXPECT_TRUE(relinked.empty());
  EXPECT_EQ(RelinkLink(*doc, 13, 0x8C3C, 2, other, &found), kFailure);
  EXPECT_EQ(doc->Data(), before);
  EXPECT_FALSE(doc->IsModified());
}

}  // namespace
