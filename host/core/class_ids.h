#pragma once
// Class IDs with the host's numbers (owned items, strands, text models,
// attributes). Classes the host's texts do not number are the runtime's own,
// from 0x7F000100 up.
#include "host/core/id_types.h"

// Strands of a text model, asked for by (class, interface)
constexpr ClassID kClass_ParagraphAttrStrand{0x236};
constexpr ClassID kClass_CharacterAttrStrand{0x235};
constexpr ClassID kClass_OwnedItemStrand{0x215};
constexpr ClassID kClass_TrackChangesStrand{0xA465};

// Text models
constexpr ClassID kClass_EndnoteStory{0x2801};

// Owned items anchored in text
constexpr ClassID kClass_HyperlinkTextDestinationMarker{0x1353C};
constexpr ClassID kClass_FootnoteReference{0x24F};
constexpr ClassID kClass_EndnoteReference{0x2805};
constexpr ClassID kClass_TextVariableInstance{0xCA64};
constexpr ClassID kClass_TableAnchor{0xB651};
constexpr ClassID kClass_IndexMark{0x13006};

// The plug-ins' custom attribute: the paragraph's unique ID
constexpr ClassID kClass_UniqueIDAttribute{0xB4F00 + 4};

// The runtime's own numbers
constexpr ClassID kClass_Document{0x7F000100};
constexpr ClassID kClass_TextStory{0x7F000101};
constexpr ClassID kClass_ParagraphStyle{0x7F000102};
constexpr ClassID kClass_CharacterStyle{0x7F000103};
constexpr ClassID kClass_StyleGroup{0x7F000104};
constexpr ClassID kClass_Session{0x7F000105};
constexpr ClassID kClass_Utilities{0x7F000106};
constexpr ClassID kClass_DrawingStyle{0x7F000107};
constexpr ClassID kClass_TextAttribute{0x7F000108};   // any attribute class without its own entry
constexpr ClassID kClass_Object{0x7F000109};          // a document object with no data of its own
constexpr ClassID kClass_Swatch{0x7F00010A};
constexpr ClassID kClass_Condition{0x7F00010B};
constexpr ClassID kClass_HyperlinkSource{0x7F00010C};
constexpr ClassID kClass_XMLElement{0x7F00010D};
constexpr ClassID kClass_Table{0x7F00010E};
constexpr ClassID kClass_Stream{0x7F00010F};
constexpr ClassID kClass_HyperlinkDestination{0x7F000110};
constexpr ClassID kClass_Bookmark{0x7F000111};
constexpr ClassID kClass_TextVariable{0x7F000112};
constexpr ClassID kClass_Index{0x7F000113};
constexpr ClassID kClass_InlineObject{0x7F000114};
constexpr ClassID kClass_Layer{0x7F000115};
constexpr ClassID kClass_Spread{0x7F000116};
constexpr ClassID kClass_MasterSpread{0x7F000117};
constexpr ClassID kClass_Page{0x7F000118};
constexpr ClassID kClass_TextFrame{0x7F000119};
constexpr ClassID kClass_PageItem{0x7F000140};       // a graphic or group: a frame record without text
constexpr ClassID kClass_UnitPoints{0x7F000141};     // the units of the unit list (0x1203), in its order
constexpr ClassID kClass_UnitPicas{0x7F000142};
constexpr ClassID kClass_UnitInches{0x7F000143};
constexpr ClassID kClass_UnitMillimeters{0x7F000144};
constexpr ClassID kClass_UnitCentimeters{0x7F000145};

// Languages, fonts, tints, links to files (the runtime's own numbers)
constexpr ClassID kClass_Language{0x7F000150};      // a language of a document's list
constexpr ClassID kClass_AppLanguage{0x7F000151};   // a language of the application's list (transient)
constexpr ClassID kClass_FontFamily{0x7F000152};
constexpr ClassID kClass_Tint{0x7F000153};
constexpr ClassID kClass_LinkResource{0x7F000154};
constexpr ClassID kClass_FileLink{0x7F000155};

// Command classes
constexpr ClassID kClass_InsertTextCmd{0x7F000200};
constexpr ClassID kClass_DeleteTextCmd{0x7F000201};
constexpr ClassID kClass_SaveACopyCmd{0x7F000202};
constexpr ClassID kClass_AcceptChangeCmd{0x7F000203};
constexpr ClassID kClass_ReplaceTextCmd{0x7F000204};
constexpr ClassID kClass_ApplyAttributesCmd{0x7F000205};
constexpr ClassID kClass_ApplyStyleCmd{0x7F000206};
constexpr ClassID kClass_GenericCommand{0x7F0002FF};  // interface table of every command class

// Text variable kinds (a variable's type)
constexpr ClassID kClass_VariableDate1{0xCAA1};
constexpr ClassID kClass_VariableCustomText{0xCAA3};
constexpr ClassID kClass_VariableFileName{0xCAA6};
constexpr ClassID kClass_VariableTotalPages{0xCAA8};
constexpr ClassID kClass_VariableChapterNumber{0xCAA9};
constexpr ClassID kClass_VariableRunningHeader{0xCAAA};
constexpr ClassID kClass_VariableDate2{0xCAAB};
constexpr ClassID kClass_VariableDate3{0xCAAC};

// Fonts and the commands of links, conditions and XML (the runtime's own numbers)
constexpr ClassID kClass_Font{0x7F000160};
constexpr ClassID kClass_UntagCmd{0x7F000260};
constexpr ClassID kClass_SetConditionStateCmd{0x7F000261};
constexpr ClassID kClass_ShowHiddenConditionalTextCmd{0x7F000262};

// The commands of languages, fonts, swatches, the document setting,
// recomposition, links to files, conditions, hyperlinks and bookmarks
constexpr ClassID kClass_NewColorCmd{0x1F03};
constexpr ClassID kClass_AddSwatchCmd{0x1F1A};
constexpr ClassID kClass_AddLanguageCmd{0x2D08};
constexpr ClassID kClass_DocSettingCmd{0x23D};
constexpr ClassID kClass_SetDictionaryNameCmd{0x7F000270};
constexpr ClassID kClass_AddFontFamilyCmd{0x7F000271};
constexpr ClassID kClass_RecomposeCmd{0x7F000272};
constexpr ClassID kClass_UnlinkCmd{0x7F000273};
constexpr ClassID kClass_RelinkCmd{0x7F000274};
constexpr ClassID kClass_ApplyConditionsCmd{0x7F000275};
constexpr ClassID kClass_RenameHyperlinkCmd{0x7F000276};
constexpr ClassID kClass_SwapHyperlinkDestinationsCmd{0x7F000277};
constexpr ClassID kClass_SwapHyperlinkPositionsCmd{0x7F000278};
constexpr ClassID kClass_SetCrossReferenceSourceCmd{0x7F000279};
constexpr ClassID kClass_RenameDestinationCmd{0x7F00027A};
constexpr ClassID kClass_RenameBookmarkCmd{0x7F00027B};

// Transient objects of tables and threads (the runtime's own numbers)
constexpr ClassID kClass_TextStoryThread{0x7F000180};
constexpr ClassID kClass_TableCellContent{0x7F000181};
