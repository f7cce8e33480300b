#pragma once
// Documents for tests, in a few fluent calls:
//
//   DocumentBuilder b;
//   UID body = b.ParagraphStyle(u"Body").Attr(RealAttr(u"cSize", 12)).Uid();
//   UID bold = b.CharacterStyle(u"Bold").Attr(TextAttr(u"cTypeface", u"Bold")).Uid();
//   b.Story().Para(u"Hello world", body)
//            .Paragraph(body).Text(u"plain ").Text(u"bold", bold).End();
//   host::Document& doc = b.Open(session);
//
// Texts are UTF-16; every paragraph ends with U+000D (End). A story's own
// text comes first; Thread() starts the text of a footnote or table cell.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/document/document.h"
#include "host/document/document_data.h"
#include "host/session/session.h"

namespace hosttest {

using host::AttributeData;
using host::AttributeList;

// Attributes
AttributeData TextAttr(std::u16string name, std::u16string value);                  // class from the name
AttributeData RealAttr(std::u16string name, double value, std::u16string text = {});  // text "%g" when empty
AttributeData IntAttr(std::u16string name, std::int32_t value);
AttributeData UnderlineTypeAttr(std::int32_t first, std::int32_t second);
AttributeData ObjectAttr(std::u16string name, UID object, std::u16string fallbackText = {});
AttributeData UniqueIdAttr(std::int32_t id);  // class 0xB4F04

class DocumentBuilder;

class StyleBuilder {
 public:
  StyleBuilder(DocumentBuilder& builder, UID uid) : m_Builder(builder), m_Uid(uid) {}
  UID Uid() const { return m_Uid; }
  operator UID() const { return m_Uid; }  // NOLINT
  StyleBuilder& Attr(AttributeData attribute);
  StyleBuilder& BasedOn(UID base);
  StyleBuilder& NoAttributeList();
  host::CompositionData& Composition();
  host::StyleRecord& Record();

 private:
  DocumentBuilder& m_Builder;
  UID m_Uid;
};

class StoryBuilder {
 public:
  StoryBuilder(DocumentBuilder& builder, UID uid) : m_Builder(builder), m_Uid(uid) {}
  UID Uid() const { return m_Uid; }
  operator UID() const { return m_Uid; }  // NOLINT

  // Starts a paragraph run; the text that follows has this style.
  StoryBuilder& Paragraph(UID paragraphStyle, AttributeList overrides = {});
  // One character-style run. Without a style: the builder's "[None]".
  StoryBuilder& Text(std::u16string_view text, std::optional<UID> characterStyle = std::nullopt,
                     AttributeList overrides = {});
  // U+000D, joining the last character run.
  StoryBuilder& End();
  // Paragraph + Text + End.
  StoryBuilder& Para(std::u16string_view text, UID paragraphStyle, std::optional<UID> characterStyle = std::nullopt);
  // Appends one character carrying an owned item (in the last character
  // run, or a run of its own with a style); returns its index.
  TextIndex Anchor(char16_t character, ClassID cls, UID uid, std::optional<UID> characterStyle = std::nullopt);
  // An owned item on a character already there.
  StoryBuilder& OwnedItem(TextIndex at, ClassID cls, UID uid);
  // Ends the story's own text (at the first call) and starts a thread of owner.
  StoryBuilder& Thread(UID owner, std::int32_t key = 0);
  StoryBuilder& Change(host::ChangeKind kind, TextIndex start, std::int32_t length);
  StoryBuilder& TrackChanges(bool on);
  StoryBuilder& Conditions(TextIndex start, std::int32_t length, std::vector<UID> conditions);
  StoryBuilder& WithoutStrand(ClassID strandClass);
  StoryBuilder& SwitchOff(PMIID iid);

  TextIndex Length() const;
  host::StyleRunData& LastParagraphRun();
  host::StyleRunData& LastCharacterRun();
  host::StoryRecord& Record();

 private:
  void Append(std::u16string_view text, bool newCharacterRun, UID characterStyle, AttributeList overrides);

  DocumentBuilder& m_Builder;
  UID m_Uid;
  bool m_InThread = false;
};

class DocumentBuilder {
 public:
  // With default styles: "[No Paragraph Style]", "[Basic Paragraph]" (based
  // on it) and the character style "[None]", in their root groups.
  explicit DocumentBuilder(bool defaultStyles = true);

  UID Root() const { return m_Data.root; }
  UID NoParagraphStyle() const { return m_NoParagraphStyle; }
  UID BasicParagraph() const { return m_BasicParagraph; }
  UID NoneCharacterStyle() const { return m_NoneCharacterStyle; }
  UID ParagraphStyleRoot() const;
  UID CharacterStyleRoot() const;

  // In the root group, or in `group`.
  StyleBuilder ParagraphStyle(std::u16string name, UID group = kInvalidUID);
  StyleBuilder CharacterStyle(std::u16string name, UID group = kInvalidUID);
  UID StyleGroup(std::u16string name, UID parentGroup);
  // A new story at the end of the story list (class 0x2801 for an endnote story).
  StoryBuilder Story(ClassID cls = kClass_TextStory);
  StoryBuilder StoryAt(UID story) { return StoryBuilder(*this, story); }

  UID Swatch(std::u16string name, std::int32_t colorSpace, std::vector<double> components);
  UID Condition(std::u16string name, std::int16_t state = 1);
  UID HyperlinkSource(UID story, TextIndex start, TextIndex end, std::u16string name = {});
  UID XMLElement(std::u16string tag, UID story, TextIndex start, std::int32_t length);
  // An element under parent, in the parent's story.
  UID XMLChild(UID parent, std::u16string tag, TextIndex start, std::int32_t length);
  UID CrossReference(UID story, TextIndex start, TextIndex end, std::u16string name, UID destination,
                     std::uint32_t destinationNumber);
  UID HyperlinkDestination(std::u16string name, std::u16string typeName = u"Text Anchor");
  // At the top level of the bookmark tree, or under parent.
  UID Bookmark(std::u16string name, UID destination, UID parent = kInvalidUID);
  UID TextVariable(std::u16string name, ClassID type, std::u16string customText = {},
                   std::u16string textBefore = {}, std::u16string textAfter = {});
  UID Footnote(UID story);
  // Layout. A page's or frame's inner-to-pasteboard matrix is `inSpread`
  // followed by its spread's matrix. A frame lies on `page`, or on the
  // pasteboard of a spread given as `page`; a frame with a story is appended
  // to the story's frames.
  UID Layer(std::u16string name, bool visible = true);
  UID Spread(PMMatrix toPasteboard = {});
  UID MasterSpread(std::u16string name, PMMatrix toPasteboard = {});
  UID Page(UID spread, PMRect bounds, PMMatrix inSpread = {}, UID masterSpread = kInvalidUID,
           std::int32_t masterIndex = 0);
  UID Frame(UID story, UID page, PMRect bounds, PMMatrix inSpread = {}, UID layer = kInvalidUID);
  // Any object (listed nowhere).
  UID Object(ClassID cls, host::ObjectRecord record = host::PlainObjectRecord{});
  void SwitchOff(UID uid, PMIID iid);

  host::DocumentData& Data() { return m_Data; }
  template <class R>
  R& Get(UID uid) {
    return *m_Data.Get<R>(uid);
  }
  host::DocumentRecord& RootRecord() { return *m_Data.Root(); }

  // A validated copy (throws host::DocumentError).
  host::DocumentData Build() const;
  host::Document& Open(host::Session& session, std::u16string name = u"Test.indd") const;

 private:
  host::DocumentData m_Data;
  UID m_NoParagraphStyle = kInvalidUID;
  UID m_BasicParagraph = kInvalidUID;
  UID m_NoneCharacterStyle = kInvalidUID;
};

}  // namespace hosttest
