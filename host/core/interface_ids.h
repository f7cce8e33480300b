#pragma once
// Interface IDs with the host's numbers. Utilities (reached with
// UtilsBoss::QueryUtils) are interfaces of the utilities object and live here
// too. Numbers the host's texts do not give are the runtime's own, from
// 0x7F000000 up, a range the host never uses.
#include "host/core/id_types.h"

// Object model
constexpr PMIID kIID_Unknown{0x101};             // any object's IPMUnknown; attribute lists query it
constexpr PMIID kIID_PluginList{0x10E};          // session: file of a loaded plug-in
constexpr PMIID kIID_StreamFile{0x13D};          // stream: the file it reads or writes
constexpr PMIID kIID_ImplementationRegistration{0x104};  // session: plug-ins hand their factory records here
constexpr PMIID kIID_ServiceRegistry{0x120};     // session: providers and responders by service

// Document
constexpr PMIID kIID_Document{0xE02};
constexpr PMIID kIID_DocumentObject{0x2201};     // document-level object (same object as the document)
constexpr PMIID kIID_StoryList{0x238};
constexpr PMIID kIID_SpreadList{0x501};
constexpr PMIID kIID_Spread{0x502};
constexpr PMIID kIID_PageNames{0x52C};
constexpr PMIID kIID_MasterSpreadList{0x1401};
constexpr PMIID kIID_MasterSpreadName{0x1402};
constexpr PMIID kIID_PageMaster{0x1407};
constexpr PMIID kIID_Layer{0x303};
constexpr PMIID kIID_Geometry{0x16C8};
constexpr PMIID kIID_Hierarchy{0x2C04};
constexpr PMIID kIID_FrameContentRef{0xB302};
constexpr PMIID kIID_ParcelList{0x191};
constexpr PMIID kIID_StoryKind{0x8C23};
constexpr PMIID kIID_KindID{0x16C};

// Text
constexpr PMIID kIID_TextModel{0x202};
constexpr PMIID kIID_Strand{0x208};                // paragraph strand, owned-item strand
constexpr PMIID kIID_AttributeStrand{0x20A};       // paragraph- and character-style strands
constexpr PMIID kIID_CompositionStyle{0x210};
constexpr PMIID kIID_ComposeScanner{0x233};        // the text interface
constexpr PMIID kIID_TextModelCmds{0x2FE};
constexpr PMIID kIID_ThreadDictHierarchy{0x2FF};
constexpr PMIID kIID_ThreadDictionary{0x26C};
constexpr PMIID kIID_TrackChangesSwitch{0xA41D};
constexpr PMIID kIID_TrackChangesStrand{0xA466};
constexpr PMIID kIID_FrameListComposition{0x276};
constexpr PMIID kIID_LineSource{0x247};
constexpr PMIID kIID_OwnedItem{0x282};
constexpr PMIID kIID_InlineGeometry{0x23B};
constexpr PMIID kIID_Footnote{0x271};

// Attributes and styles
constexpr PMIID kIID_AttrReport{0x9301};
constexpr PMIID kIID_UIDValue{0x1B01};
constexpr PMIID kIID_BoolValue{0x1B02};
constexpr PMIID kIID_IntValue{0x1B04};
constexpr PMIID kIID_RealValue{0x1B06};
constexpr PMIID kIID_UnderlineType{0x1B6E};
constexpr PMIID kIID_CustomTextAttribute{0x232};   // first interface of the unique-ID attribute
constexpr PMIID kIID_Style{0x218};
constexpr PMIID kIID_StyleAttributes{0x21B};
constexpr PMIID kIID_StyleName{0xCA0B};
constexpr PMIID kIID_ParagraphStyleTable{0xCA0C};
constexpr PMIID kIID_CharacterStyleTable{0xCA0D};
constexpr PMIID kIID_SwatchList{0x1F02};
constexpr PMIID kIID_Color{0x1F01};
constexpr PMIID kIID_FontMgr{0x3E01};
constexpr PMIID kIID_UnitPrefs{0x1202};
constexpr PMIID kIID_UnitList{0x1203};

// Tables, notes, variables, index, links
constexpr PMIID kIID_TableModel{0xB606};
constexpr PMIID kIID_TableAnchor{0xB62E};
constexpr PMIID kIID_TableTextContainer{0xB64F};
constexpr PMIID kIID_VariableInstanceName{0x1007};
constexpr PMIID kIID_VariableInstanceText{0x2C2};
constexpr PMIID kIID_VariableTable{0x2C3};
constexpr PMIID kIID_IndexList{0x13002};
constexpr PMIID kIID_Index{0x13004};
constexpr PMIID kIID_IndexMark{0x13007};
constexpr PMIID kIID_HyperlinkSourceName{0x13502};
constexpr PMIID kIID_HyperlinkDestination{0x13503};
constexpr PMIID kIID_Bookmark{0x13511};
constexpr PMIID kIID_DestinationMarker{0x13528};
constexpr PMIID kIID_HyperlinkDestNumber{0x13536};

// Utilities
constexpr PMIID kIID_TrackChangesUtils{0xA41A};
constexpr PMIID kIID_ConditionalTextUtils{0x20703};
constexpr PMIID kIID_XMLElementUtils{0xBF1D};
constexpr PMIID kIID_XMLUntagUtils{0xBF30};
constexpr PMIID kIID_BookmarkUtils{0x1351C};
constexpr PMIID kIID_HyperlinkUtils{0x1351F};
constexpr PMIID kIID_RunInStyleUtils{0x240};
constexpr PMIID kIID_CharPositionUtils{0xBB16};
constexpr PMIID kIID_InlineUtils{0x28B};
constexpr PMIID kIID_PageOfItemUtils{0x832};
constexpr PMIID kIID_LayerUtils{0x30C};
constexpr PMIID kIID_HiddenItemUtils{0x2C5F};

// The runtime's own numbers
constexpr PMIID kIID_Session{0x7F000001};
constexpr PMIID kIID_DrawingStyle{0x7F000002};     // the style object of the text interface
constexpr PMIID kIID_StyleGroup{0x7F000003};
constexpr PMIID kIID_Command{0x7F000004};
constexpr PMIID kIID_PMStream{0x7F000005};
constexpr PMIID kIID_MeasurementUnit{0x7F000040};  // a unit of the unit list (0x1203)
constexpr PMIID kIID_HyperlinkSource{0x7F000050};  // a hyperlink source: its UID (operation 10)
constexpr PMIID kIID_TextVariable{0x7F000051};    // a text variable's declaration
constexpr PMIID kIID_Font{0x7F000052};            // a font of the font manager (0x3E01)
constexpr PMIID kIID_TextStoryThread{0x7F000070};  // a text thread of a thread dictionary (0x26C)
constexpr PMIID kIID_FrameList{0x7F000060};        // a story's frames (text model operation 5)
constexpr PMIID kIID_TextFrame{0x7F000061};        // a frame of a frame list

// What the import and the compare tool change: notes, the index, text
// variables, styles
constexpr PMIID kIID_NoteUtils{0xBB18};
constexpr PMIID kIID_Note{0x7F0000A0};                 // a note: its text, author and times
constexpr PMIID kIID_TextVariableDeclaration{0x2C5};   // a variable: its kind and the texts the import sets
constexpr PMIID kIID_EditIndexTopicCmdData{0x13022};
constexpr PMIID kIID_StyleEditUtils{0x23E};
// Layers and the scrap (layout/layers_and_scrap.h)
constexpr PMIID kIID_LayerList{0x301};
constexpr PMIID kIID_NewLayerCmdData{0x304};
constexpr PMIID kIID_ScrapCmdData{0xF01};
constexpr PMIID kIID_ScrapHandle{0xF03};
constexpr PMIID kIID_ScrapManager{0x7514};
