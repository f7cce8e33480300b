#pragma once
// The select-type dialog (720), the first step of exporting the open book:
// two checkboxes, QDX (+0x04, leads to 730) and PDF (+0x05, leads to 740),
// both ticked whenever it opens; OK opens the book-target dialog of the
// ticked boxes (both: 750; neither: none).
#include "host/ui/dialog_sdk.h"

constexpr WidgetID kQDXFormatBox{0xb4f00 + 0x04};
constexpr WidgetID kPDFFormatBox{0xb4f00 + 0x05};
constexpr WidgetID kSelectTypeAboutButton{0xb4f00 + 0x01};

// The dialog's checkbox on owner's panel: ticks it; nothing when it is missing.
void SelectCheckBox(IPMUnknown* owner, const WidgetID& widget);
// Whether it is ticked; false when it is missing.
bool IsCheckBoxSelected(IPMUnknown* owner, const WidgetID& widget);

// The book-target dialog the ticks lead to; 0 for none.
std::int32_t BookTargetDialogFor(bool qdx, bool pdf);

class SelectTypeDialogController : public CDialogController {
 public:
  using CDialogController::CDialogController;
  ~SelectTypeDialogController() override = default;
  void InitializeDialogFields(IActiveContext* context) override;
  WidgetID ValidateDialogFields(IActiveContext*) override { return WidgetID(); }
  void ApplyDialogFields(IActiveContext* context, const WidgetID& widget) override;
};

class SelectTypeDialogObserver : public CDialogObserver {
 public:
  using CDialogObserver::CDialogObserver;
  ~SelectTypeDialogObserver() override = default;
  void Update(ClassID change, ISubject* subject, PMIID protocol, void* changedBy) override;
  void AutoAttach() override;
  void AutoDetach() override;
};
