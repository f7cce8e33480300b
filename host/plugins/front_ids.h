#pragma once
// The numbers of what the plug-in fronts reach: dialogs and widgets, menus,
// choosers, books, the open command, signals, services and preferences. The
// host's numbers where the plug-ins give them; the runtime's own (from
// 0x7F000300 for interfaces, 0x7F000300 for classes, 0x7F000000 for services)
// otherwise. One number may be an interface, a class and a service at once
// (0x730B, 0x10004, 0x8C0B): the kinds keep them apart.
#include "host/core/id_types.h"

// Dialogs and widgets
constexpr PMIID kIID_DialogMgr{0x11C};            // session: makes dialogs; op12 hides non-critical alerts
constexpr PMIID kIID_ControlView{0x601};          // widget: its ID (op9), enable (op59), disable (op60)
constexpr PMIID kIID_BooleanControlData{0x602};   // button: select/deselect; the buttons' attach protocol
constexpr PMIID kIID_TextControlData{0x603};      // text box: set (op3), get (op4)
constexpr PMIID kIID_PanelControlData{0x607};     // dialog: finds a widget (op10)
constexpr PMIID kIID_TriStateControlData{0x62B};  // checkbox and tri-state button; their attach protocol
constexpr PMIID kIID_Dialog{0x7F000300};          // dialog: open, close
constexpr PMIID kIID_Subject{0x7F000301};         // widget: observers attach here
constexpr PMIID kIID_Observer{0x7F000302};        // dialog: its observer (a plug-in's implementation)
constexpr PMIID kIID_DialogController{0x7F000303};  // dialog: its controller (a plug-in's implementation)
constexpr ClassID kClass_Widget{0x7F000300};
constexpr ClassID kClass_DialogTemplate{0x7F000301};  // the host's interfaces of every dialog class

// The changes a widget notifies with
constexpr ClassID kChange_OKCancel{0x767};   // the dialog's OK and Cancel buttons
constexpr ClassID kChange_Pressed{0x768};    // any other button, a checkbox, a tri-state button
constexpr ClassID kChange_TextTyped{0x7F000360};  // a text box whose resource asks for it, on 0x603

constexpr WidgetID kOKButtonWidgetID{0x602};      // 1538
constexpr WidgetID kCancelButtonWidgetID{0x603};  // 1539

// Menus, actions, start-up
constexpr PMIID kIID_MenuManager{0xD204};
constexpr PMIID kIID_ActionComponent{0x7F000310};      // a plug-in's action component
constexpr PMIID kIID_StartupShutdownService{0x7F000311};
constexpr PMIID kIID_ServiceProvider{0x7F000312};      // a class's services (a plug-in may implement it)
constexpr ServiceID kService_StartupShutdown{0x7F000001};
constexpr ServiceID kService_ExportProvider{0x7F000002};
constexpr ServiceID kService_ImportProvider{0x7F000003};
constexpr PMIID kIID_Application{0x7F000313};          // session: the application (menus, dialogs)
constexpr PMIID kIID_ExportProvider{0x7F000314};
constexpr PMIID kIID_ImportProvider{0x7F000315};
constexpr PMIID kIID_Responder{0x7F000316};
constexpr PMIID kIID_SignalMgr{0x7F000317};

// Signals
constexpr ServiceID kService_DocumentOpenSignal{0xE0E};
constexpr ServiceID kService_RelinkSignal{0x8C0B};

// Books
constexpr PMIID kIID_BookManager{0x10001};
constexpr PMIID kIID_BookContentMgr{0x10004};
constexpr PMIID kIID_BookContent{0x10005};
constexpr PMIID kIID_BookUtils{0x10016};            // utility: a content's document file
constexpr PMIID kIID_Book{0x7F000320};
constexpr ClassID kClass_Book{0x7F000320};
constexpr ClassID kClass_BookContent{0x7F000321};
constexpr ClassID kClass_BookDocument{0x7F000322};  // the root of a book's database

// Opening files and closing documents
constexpr PMIID kIID_OpenFileCmdData{0x730B};
constexpr ClassID kClass_OpenFileCmd{0x730B};       // a document, a book, or a file an import provider takes
constexpr ClassID kClass_OpenDocumentCmd{0xE05};    // a document only
constexpr PMIID kIID_DocFileHandlerUtils{0x15F};    // utility: the file handler of a document
constexpr PMIID kIID_DocFileHandler{0x7F000323};
constexpr ClassID kClass_DocFileHandler{0x7F000323};
constexpr ServiceID kService_OpenFile{0x7304};     // the object the book-opening action reaches through 0x120
constexpr PMIID kIID_OpenFileService{0x7303};
constexpr PMIID kIID_OpenMode{0x15E};
constexpr ClassID kClass_OpenFileService{0x7304};
constexpr PMIID kIID_LinkManager{0x8C41};
constexpr PMIID kIID_Link{0x8C3C};
