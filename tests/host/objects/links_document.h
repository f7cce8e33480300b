/*
 * Builds a small document whose text and objects have known places, and keeps the UIDs for tests
 * to name. The constructor fills the builder; the user then calls Build or Open on it, and may add
 * objects or alter records before that. Links, conditions, changes and XML elements refer to the
 * text by index, so a changed paragraph length shifts the numbers of what follows. An object is
 * made before those that hold its UID, such as the destination before its marker and a parent
 * bookmark before its children.
 */
#pragma once
// One story with links, a bookmark tree, text variables, two conditions
// (one hidden), tracked changes and XML elements:
//
//   0..14  "See Intro here\r"   link [4, 9), cross-reference [10, 14); nested styles 3 bold, then italic
//   15..22 "\uFEFFAnchor\r"     destination marker at 15; condition Shown over [16, 22)
//   23..24 "\u0018\r"           variable instance at 23
//   25..38 "keep gone new\r"    tracked deletion [30, 35) (also Hidden), tracked insertion [35, 38)
//
// XML: Story [0, 39) > Title [0, 15) > Em [4, 9); Story > Body [15, 39).
#include "host/core/class_ids.h"
#include "tests/support/document_builder.h"

namespace hosttest {

struct LinksDocument {
  DocumentBuilder b;
  UID lead = 0, bold = 0, italic = 0, story = 0;
  UID destination = 0, marker = 0, link = 0, xref = 0;
  UID chapter1 = 0, section11 = 0, section12 = 0, chapter2 = 0;
  UID title = 0, today = 0, chapterNumber = 0, fileName = 0, totalPages = 0, runningHeader = 0, other = 0;
  UID instance = 0;
  UID shown = 0, hidden = 0;
  UID red = 0, cyan = 0;
  UID xmlStory = 0, xmlTitle = 0, xmlEm = 0, xmlBody = 0;

  LinksDocument() {
    bold = b.CharacterStyle(u"Bold");
    italic = b.CharacterStyle(u"Italic");
    auto leadStyle = b.ParagraphStyle(u"Lead");
    leadStyle.Composition().nested_styles_on = true;
    leadStyle.Composition().nested_styles = std::vector<UID>{bold, italic};
    // One length for two styles: Bold takes 3 units, and Italic, which has no length, the other 12
    // of the 15-unit paragraph, return included.
    leadStyle.Composition().nested_style_lengths = std::vector<std::int32_t>{3};
    lead = leadStyle;
    red = b.Swatch(u"Red", 5, {1, 0, 0});
    cyan = b.Swatch(u"Cyan", 6, {1, 0, 0, 0});
    shown = b.Condition(u"Shown", 1);
    hidden = b.Condition(u"Hidden", 0);

    auto s = b.Story();
    story = s;
    s.Para(u"See Intro here", lead);
    destination = b.HyperlinkDestination(u"Intro anchor");
    marker = b.Object(kClass_HyperlinkTextDestinationMarker, host::DestinationMarkerRecord{destination});
    s.Paragraph(b.BasicParagraph());
    s.Anchor(u'\uFEFF', kClass_HyperlinkTextDestinationMarker, marker);
    s.Text(u"Anchor").End();
    // Refers to its variable by the name "File", not by UID, so the variable can be made later.
    // The two spellings must match exactly, case included.
    instance = b.Object(kClass_TextVariableInstance, host::VariableInstanceRecord{u"File", u"[Test.indd]"});
    s.Paragraph(b.BasicParagraph());
    s.Anchor(u'\u0018', kClass_TextVariableInstance, instance);
    s.End();
    s.Para(u"keep gone new", b.BasicParagraph());
    // These calls take start and length, whereas the link sources below take start and end: (30,
    // 5) is [30, 35).
    s.Conditions(16, 6, {shown}).Conditions(30, 5, {hidden});
    s.Change(host::ChangeKind::kDelete, 30, 5).Change(host::ChangeKind::kInsert, 35, 3);

    // The order of these two calls becomes their order in the document's list, which decides their
    // positions and which source wins a look-up.
    link = b.HyperlinkSource(s, 4, 9, u"link1");
    xref = b.CrossReference(s, 10, 14, u"xref1", destination, 7);

    chapter1 = b.Bookmark(u"Chapter 1", destination);
    section11 = b.Bookmark(u"Section 1.1", destination, chapter1);
    section12 = b.Bookmark(u"Section 1.2", kInvalidUID, chapter1);
    chapter2 = b.Bookmark(u"Chapter 2", kInvalidUID);

    title = b.TextVariable(u"Title", kClass_VariableCustomText, u"My Book");
    today = b.TextVariable(u"Today", kClass_VariableDate1);
    chapterNumber = b.TextVariable(u"Chapter", kClass_VariableChapterNumber);
    fileName = b.TextVariable(u"File", kClass_VariableFileName, {}, u"[", u"]");
    totalPages = b.TextVariable(u"Pages", kClass_VariableTotalPages);
    runningHeader = b.TextVariable(u"Header", kClass_VariableRunningHeader, {}, u"Chapter: ");
    // A bare class ID in place of a named one, which the variable table has to hand back
    // unchanged.
    other = b.TextVariable(u"Odd", ClassID{0x7F0001FF});

    xmlStory = b.XMLElement(u"Story", s, 0, 39);
    xmlTitle = b.XMLChild(xmlStory, u"Title", 0, 15);
    xmlEm = b.XMLChild(xmlTitle, u"Em", 4, 5);
    xmlBody = b.XMLChild(xmlStory, u"Body", 15, 24);
  }
};

}  // namespace hosttest
