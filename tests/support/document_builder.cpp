/*
 * Assembles document records in memory for tests: attributes, styles, stories, layout, links and
 * other items. DocumentBuilder holds the data and gives out UIDs; StyleBuilder and StoryBuilder
 * work through it and look up their record by UID on each call, so calls can be chained. Text
 * added to a story goes through Append, which keeps its runs and lengths in step. Build validates
 * the data and returns a copy, and Open passes such a copy to a session.
 */
#include "tests/support/document_builder.h"

#include <cstdio>

#include "host/core/class_ids.h"
#include "host/document/document_file.h"
#include "host/text/attribute_names.h"
#include "host/values/utf16_text.h"

namespace hosttest {

using namespace host;

AttributeData TextAttr(std::u16string name, std::u16string value) {
  AttributeData a;
  // Must come before name is moved from on the next line.
  a.class_id = AttributeClassOfName(name);
  a.name = std::move(name);
  a.value = std::move(value);
  return a;
}

AttributeData RealAttr(std::u16string name, double value, std::u16string text) {
  // Without a given text the value is printed with %g, which keeps six significant digits:
  // 12.3456789 becomes "12.3457". The real member still holds the full value, so text and number
  // can differ.
  if (text.empty()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    text = AsciiToUtf16(buf);
  }
  AttributeData a = TextAttr(std::move(name), std::move(text));
  a.real = value;
  return a;
}

// Stores the number twice, as text and as an integer, so -3 gives "-3" and -3.
AttributeData IntAttr(std::u16string name, std::int32_t value) {
  AttributeData a = TextAttr(std::move(name), AsciiToUtf16(std::to_string(value)));
  a.int_value = value;
  return a;
}

AttributeData UnderlineTypeAttr(std::int32_t first, std::int32_t second) {
  // The text form joins both numbers with a comma, so 1 and 2 give "1,2"; the pair itself is kept
  // beside it.
  AttributeData a = TextAttr(u"cUnderlineType", AsciiToUtf16(std::to_string(first) + "," + std::to_string(second)));
  a.underline = std::array<std::int32_t, 2>{first, second};
  return a;
}

AttributeData ObjectAttr(std::u16string name, UID object, std::u16string fallbackText) {
  AttributeData a = TextAttr(std::move(name), std::move(fallbackText));
  a.value_object = object;
  return a;
}

AttributeData UniqueIdAttr(std::int32_t id) {
  AttributeData a;
  // The class is set directly and not looked up from the name, which is why this does not go
  // through TextAttr.
  a.class_id = kClass_UniqueIDAttribute;
  a.name = u"uniqueID";
  a.value = AsciiToUtf16(std::to_string(id));
  a.int_value = id;
  return a;
}

// Styles

StyleRecord& StyleBuilder::Record() {
  DocumentData& d = m_Builder.Data();
  // The UID alone does not tell the kind of style, so the paragraph kind is tried first. Any other
  // UID must name a character style, as the second look-up is used without a check.
  if (auto* p = d.Get<ParagraphStyleRecord>(m_Uid)) return *p;
  return *d.Get<CharacterStyleRecord>(m_Uid);
}

StyleBuilder& StyleBuilder::Attr(AttributeData attribute) {
  StyleRecord& r = Record();
  // Having no list and having an empty list are different states, so the first attribute has to
  // create the list.
  if (!r.attributes) r.attributes = AttributeList{};
  r.attributes->push_back(std::move(attribute));
  return *this;
}

StyleBuilder& StyleBuilder::BasedOn(UID base) {
  Record().based_on = base;
  return *this;
}

StyleBuilder& StyleBuilder::NoAttributeList() {
  // Drops the attributes added so far as well; a later Attr starts a new list.
  Record().attributes.reset();
  return *this;
}

CompositionData& StyleBuilder::Composition() { return Record().composition; }

// Stories

StoryRecord& StoryBuilder::Record() { return *m_Builder.Data().Get<StoryRecord>(m_Uid); }

// Counts UTF-16 units, so a character outside the BMP counts as two. This is also the index at
// which the next text will start.
TextIndex StoryBuilder::Length() const {
  return static_cast<TextIndex>(m_Builder.Data().Get<StoryRecord>(m_Uid)->text.size());
}

// Both run getters need a story that already has such a run, since back() on an empty list is
// undefined.
StyleRunData& StoryBuilder::LastParagraphRun() { return Record().paragraph_runs.back(); }
StyleRunData& StoryBuilder::LastCharacterRun() { return Record().character_runs.back(); }

StoryBuilder& StoryBuilder::Paragraph(UID paragraphStyle, AttributeList overrides) {
  StoryRecord& s = Record();
  // Replaces a paragraph run that has received no text, so two calls in a row leave only the
  // second style and no empty run. The new run starts at length 0 and grows in Append.
  if (!s.paragraph_runs.empty() && s.paragraph_runs.back().length == 0) s.paragraph_runs.pop_back();
  s.paragraph_runs.push_back(StyleRunData{0, paragraphStyle, std::move(overrides), {}});
  return *this;
}

// Adds the text and raises three lengths by the same amount: the last paragraph run, the character
// run, and either the story's own length or the last thread. In a new story, Para with "abc" gives
// 4 for the text, the paragraph run, the character run and own_length: 3 from Text and 1 from End.
void StoryBuilder::Append(std::u16string_view text, bool newCharacterRun, UID characterStyle,
                          AttributeList overrides) {
  // Keeps empty text from leaving a character run of length 0.
  if (text.empty()) return;
  StoryRecord& s = Record();
  const auto n = static_cast<std::int32_t>(text.size());
  s.text.append(text);
  // Text added before a call to Paragraph gets the basic paragraph style.
  if (s.paragraph_runs.empty()) s.paragraph_runs.push_back(StyleRunData{0, m_Builder.BasicParagraph(), {}, {}});
  s.paragraph_runs.back().length += n;
  // When the last run is extended, the style and overrides passed in are not used; they count only
  // for a new run.
  if (newCharacterRun || s.character_runs.empty()) {
    s.character_runs.push_back(StyleRunData{n, characterStyle, std::move(overrides), {}});
  } else {
    s.character_runs.back().length += n;
  }
  if (m_InThread) {
    s.threads.back().length += n;
  } else {
    s.own_length += n;
  }
}

StoryBuilder& StoryBuilder::Text(std::u16string_view text, std::optional<UID> characterStyle,
                                 AttributeList overrides) {
  // Starts a new character run even if the style equals that of the run before, so tests can place
  // run borders where they want them.
  Append(text, true, characterStyle.value_or(m_Builder.NoneCharacterStyle()), std::move(overrides));
  return *this;
}

StoryBuilder& StoryBuilder::End() {
  // The closing "\r" joins the last character run. It does not end the paragraph run: without a
  // call to Paragraph, the following text is added to the same run.
  Append(u"\r", false, m_Builder.NoneCharacterStyle(), {});
  return *this;
}

StoryBuilder& StoryBuilder::Para(std::u16string_view text, UID paragraphStyle, std::optional<UID> characterStyle) {
  Paragraph(paragraphStyle);
  // For an empty paragraph the given character style has no effect, and the "\r" joins the
  // character run of the text before it.
  if (!text.empty()) Text(text, characterStyle);
  return End();
}

TextIndex StoryBuilder::Anchor(char16_t character, ClassID cls, UID uid, std::optional<UID> characterStyle) {
  // Taken before the append, so it is the index of the anchor character itself: after "ab" it is
  // 2, and the length becomes 3.
  const TextIndex at = Length();
  const char16_t unit[1] = {character};
  // Without a given style the character joins the current run; with one it gets its own run.
  Append(std::u16string_view(unit, 1), characterStyle.has_value(),
         characterStyle.value_or(m_Builder.NoneCharacterStyle()), {});
  Record().owned_items.push_back(OwnedItemRecord{at, uid, cls});
  return at;
}

// Attaches an item to a position without adding a character, unlike Anchor.
StoryBuilder& StoryBuilder::OwnedItem(TextIndex at, ClassID cls, UID uid) {
  auto& items = Record().owned_items;
  // Goes past items with the same or a lower index, which keeps the list ordered and equal indexes
  // in order of insertion. With items at 2, 5 and 9, a new one at 5 lands between 5 and 9.
  auto pos = items.begin();
  while (pos != items.end() && pos->at <= at) ++pos;
  items.insert(pos, OwnedItemRecord{at, uid, cls});
  return *this;
}

StoryBuilder& StoryBuilder::Thread(UID owner, std::int32_t key) {
  StoryRecord& s = Record();
  // The thread starts at the present end of the text with length 0. From here on Append counts
  // into the last thread and no longer into own_length, so the story's own text has to be added
  // first.
  s.threads.push_back(ThreadData{owner, key, static_cast<TextIndex>(s.text.size()), 0});
  m_InThread = true;
  return *this;
}

// Only records the range as given; neither the text nor the runs change.
StoryBuilder& StoryBuilder::Change(ChangeKind kind, TextIndex start, std::int32_t length) {
  Record().changes.push_back(TrackedChangeData{kind, start, length});
  return *this;
}

StoryBuilder& StoryBuilder::TrackChanges(bool on) {
  Record().track_changes = on;
  return *this;
}

StoryBuilder& StoryBuilder::Conditions(TextIndex start, std::int32_t length, std::vector<UID> conditions) {
  // Runs are stored in the order of the calls, without sorting or merging.
  Record().condition_runs.push_back(ConditionRunData{start, length, std::move(conditions)});
  return *this;
}

StoryBuilder& StoryBuilder::WithoutStrand(ClassID strandClass) {
  Record().missing_strands.insert(strandClass);
  return *this;
}

StoryBuilder& StoryBuilder::SwitchOff(PMIID iid) {
  m_Builder.SwitchOff(m_Uid, iid);
  return *this;
}

// The document

DocumentBuilder::DocumentBuilder(bool defaultStyles) {
  // The root record must exist first, because the lines below and most of the later additions
  // enter their UIDs in it.
  m_Data.root = m_Data.Add(kClass_Document, DocumentRecord{});
  const UID paragraphRoot = m_Data.Add(kClass_StyleGroup, StyleGroupRecord{u"Paragraph Styles", {}});
  const UID characterRoot = m_Data.Add(kClass_StyleGroup, StyleGroupRecord{u"Character Styles", {}});
  m_Data.Root()->paragraph_styles = paragraphRoot;
  m_Data.Root()->character_styles = characterRoot;
  // The two root groups have to be in place by now, as a style without a group is put into one of
  // them. The order matters here too: the basic style needs the UID of the one it is based on.
  if (defaultStyles) {
    m_NoParagraphStyle = ParagraphStyle(u"[No Paragraph Style]").Uid();
    m_BasicParagraph = ParagraphStyle(u"[Basic Paragraph]").BasedOn(m_NoParagraphStyle).Uid();
    m_NoneCharacterStyle = CharacterStyle(u"[None]").Uid();
  }
}

UID DocumentBuilder::ParagraphStyleRoot() const { return m_Data.Root()->paragraph_styles; }
UID DocumentBuilder::CharacterStyleRoot() const { return m_Data.Root()->character_styles; }

StyleBuilder DocumentBuilder::ParagraphStyle(std::u16string name, UID group) {
  ParagraphStyleRecord r;
  r.name = std::move(name);
  const UID uid = m_Data.Add(kClass_ParagraphStyle, std::move(r));
  // A group of 0 means the root group. The group is looked up only after Add, so no pointer into
  // the data is held while a record is added.
  m_Data.Get<StyleGroupRecord>(group ? group : ParagraphStyleRoot())->children.push_back(uid);
  return StyleBuilder(*this, uid);
}

StyleBuilder DocumentBuilder::CharacterStyle(std::u16string name, UID group) {
  CharacterStyleRecord r;
  r.name = std::move(name);
  const UID uid = m_Data.Add(kClass_CharacterStyle, std::move(r));
  m_Data.Get<StyleGroupRecord>(group ? group : CharacterStyleRoot())->children.push_back(uid);
  return StyleBuilder(*this, uid);
}

UID DocumentBuilder::StyleGroup(std::u16string name, UID parentGroup) {
  const UID uid = m_Data.Add(kClass_StyleGroup, StyleGroupRecord{std::move(name), {}});
  // There is no fallback to a root here, so parentGroup must name an existing group.
  m_Data.Get<StyleGroupRecord>(parentGroup)->children.push_back(uid);
  return uid;
}

StoryBuilder DocumentBuilder::Story(ClassID cls) {
  const UID uid = m_Data.Add(cls, StoryRecord{});
  m_Data.Root()->stories.push_back(uid);
  return StoryBuilder(*this, uid);
}

UID DocumentBuilder::Swatch(std::u16string name, std::int32_t colorSpace, std::vector<double> components) {
  const UID uid = m_Data.Add(kClass_Swatch, SwatchRecord{std::move(name), colorSpace, std::move(components)});
  m_Data.Root()->swatches.push_back(uid);
  return uid;
}

UID DocumentBuilder::Condition(std::u16string name, std::int16_t state) {
  const UID uid = m_Data.Add(kClass_Condition, ConditionRecord{std::move(name), state});
  m_Data.Root()->conditions.push_back(uid);
  return uid;
}

// Takes the start and end of the range, whereas XMLElement takes a start and a length.
UID DocumentBuilder::HyperlinkSource(UID story, TextIndex start, TextIndex end, std::u16string name) {
  HyperlinkSourceRecord r;
  r.story = story;
  r.start = start;
  r.end = end;
  r.name = std::move(name);
  const UID uid = m_Data.Add(kClass_HyperlinkSource, std::move(r));
  m_Data.Root()->hyperlink_sources.push_back(uid);
  return uid;
}

UID DocumentBuilder::XMLElement(std::u16string tag, UID story, TextIndex start, std::int32_t length) {
  const UID uid = m_Data.Add(kClass_XMLElement, XMLElementRecord{std::move(tag), story, start, length, {}});
  m_Data.Root()->xml_elements.push_back(uid);
  return uid;
}

UID DocumentBuilder::XMLChild(UID parent, std::u16string tag, TextIndex start, std::int32_t length) {
  // The child belongs to its parent's story. The UID is copied out before Add, and the parent is
  // looked up again afterwards to enter the child.
  const UID story = m_Data.Get<XMLElementRecord>(parent)->story;
  const UID uid = m_Data.Add(kClass_XMLElement, XMLElementRecord{std::move(tag), story, start, length, {}});
  // A child is listed only in its parent, not in the root's xml_elements.
  m_Data.Get<XMLElementRecord>(parent)->children.push_back(uid);
  return uid;
}

UID DocumentBuilder::CrossReference(UID story, TextIndex start, TextIndex end, std::u16string name,
                                    UID destination, std::uint32_t destinationNumber) {
  // A cross-reference is a hyperlink source with extra fields, so it also appears in the root's
  // hyperlink_sources.
  const UID uid = HyperlinkSource(story, start, end, std::move(name));
  auto& r = *m_Data.Get<HyperlinkSourceRecord>(uid);
  r.cross_reference = true;
  r.destination = destination;
  r.destination_number = destinationNumber;
  return uid;
}

UID DocumentBuilder::HyperlinkDestination(std::u16string name, std::u16string typeName) {
  const UID uid =
      m_Data.Add(kClass_HyperlinkDestination, HyperlinkDestinationRecord{std::move(name), std::move(typeName)});
  m_Data.Root()->hyperlink_destinations.push_back(uid);
  return uid;
}

UID DocumentBuilder::Bookmark(std::u16string name, UID destination, UID parent) {
  const UID uid = m_Data.Add(kClass_Bookmark, BookmarkRecord{std::move(name), destination, {}});
  // A bookmark is entered in exactly one list: the root's if it has no parent, otherwise its
  // parent's children.
  if (parent == kInvalidUID) {
    m_Data.Root()->bookmarks.push_back(uid);
  } else {
    m_Data.Get<BookmarkRecord>(parent)->children.push_back(uid);
  }
  return uid;
}

UID DocumentBuilder::TextVariable(std::u16string name, ClassID type, std::u16string customText,
                                  std::u16string textBefore, std::u16string textAfter) {
  const UID uid = m_Data.Add(kClass_TextVariable, TextVariableRecord{std::move(name), type, std::move(customText),
                                                                     std::move(textBefore), std::move(textAfter)});
  m_Data.Root()->text_variables.push_back(uid);
  return uid;
}

// Not entered in a list of the root, so the caller has to keep the UID, for example to pass it to
// Anchor.
UID DocumentBuilder::Footnote(UID story) { return m_Data.Add(kClass_FootnoteReference, FootnoteRecord{story}); }

UID DocumentBuilder::Layer(std::u16string name, bool visible) {
  const UID uid = m_Data.Add(kClass_Layer, LayerRecord{std::move(name), visible});
  RootRecord().layers.push_back(uid);
  return uid;
}

UID DocumentBuilder::Spread(PMMatrix toPasteboard) {
  SpreadRecord spread;
  spread.transform = toPasteboard;
  const UID uid = m_Data.Add(kClass_Spread, std::move(spread));
  RootRecord().spreads.push_back(uid);
  return uid;
}

UID DocumentBuilder::MasterSpread(std::u16string name, PMMatrix toPasteboard) {
  SpreadRecord spread;
  // Master spreads share the record type with ordinary ones; this flag and a separate list in the
  // root tell them apart.
  spread.master = true;
  spread.name = std::move(name);
  spread.transform = toPasteboard;
  const UID uid = m_Data.Add(kClass_MasterSpread, std::move(spread));
  RootRecord().master_spreads.push_back(uid);
  return uid;
}

UID DocumentBuilder::Page(UID spread, PMRect bounds, PMMatrix inSpread, UID masterSpread,
                          std::int32_t masterIndex) {
  LayoutPageRecord page;
  page.spread = spread;
  page.bounds = bounds;
  // Combines the placement in the spread with the spread's own transform as it is now, so the
  // spread must be added first, and changing its transform later does not move the page.
  page.transform = inSpread.Then(Get<SpreadRecord>(spread).transform);
  page.master_spread = masterSpread;
  page.master_index = masterIndex;
  const UID uid = m_Data.Add(kClass_Page, std::move(page));
  Get<SpreadRecord>(spread).pages.push_back(uid);
  return uid;
}

UID DocumentBuilder::Frame(UID story, UID page, PMRect bounds, PMMatrix inSpread, UID layer) {
  FrameRecord frame;
  frame.story = story;
  frame.page = page;
  frame.bounds = bounds;
  frame.layer = layer;
  const auto* onPage = m_Data.Get<LayoutPageRecord>(page);
  // The page argument may also be the UID of a spread, for a frame that lies on no page. If it is
  // neither, the frame keeps inSpread unchanged.
  const UID spread = onPage ? onPage->spread : page;
  const auto* s = m_Data.Get<SpreadRecord>(spread);
  frame.transform = s ? inSpread.Then(s->transform) : inSpread;
  const UID uid = m_Data.Add(kClass_TextFrame, std::move(frame));
  // The story lists its frames in the order they are added. With kInvalidUID the frame has no
  // story and is entered nowhere else.
  if (story != kInvalidUID) Get<StoryRecord>(story).frames.push_back(uid);
  return uid;
}

// The record is added but not listed anywhere, so it is reached only through the returned UID.
UID DocumentBuilder::Object(ClassID cls, ObjectRecord record) { return m_Data.Add(cls, std::move(record)); }

// The UID must belong to a record already added, as the result of Find is used without a check.
void DocumentBuilder::SwitchOff(UID uid, PMIID iid) { m_Data.Find(uid)->switched_off.insert(iid); }

// Returns a copy and leaves the builder as it was, so a test can add more and build again.
DocumentData DocumentBuilder::Build() const {
  ValidateDocument(m_Data, "built document");
  return m_Data;
}

Document& DocumentBuilder::Open(Session& session, std::u16string name) const {
  // Each call builds anew, so the data is validated before the session gets it, and later
  // additions to the builder need another Open.
  return session.NewDocument(Build(), std::move(name));
}

}  // namespace hosttest
