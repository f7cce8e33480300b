#pragma once
// Dexport's menu actions: the about box, the plug-in's dialogs (each opened
// by its resource ID), opening a book, and the book export, which is
// enabled only while a book is open.
#include "host/ui/action_component.h"

class TxtExpActionComponent : public CActionComponent {
 public:
  using CActionComponent::CActionComponent;
  void UpdateActionStates(IActiveContext* context, IActionStateList* list, GSysPoint mousePoint,
                          IPMUnknown* widget) override;
  void DoAction(IActiveContext* context, ActionID action, GSysPoint mousePoint, IPMUnknown* widget) override;
};

// The plug-in's dialog of resource id, opened with no parent; nothing when
// the application, its dialog manager or the dialog is missing.
void OpenPluginDialog(std::int32_t id);
void ShowAboutBox();
// The user picks a ".indb" file, which the host opens as a book.
void OpenBookFile();

constexpr std::uint32_t kTxtExpPrefix = 0xb4f00;
constexpr ActionID kExportBookAction{kTxtExpPrefix + 0x03};
