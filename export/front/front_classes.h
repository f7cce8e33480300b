#pragma once
// Every class the registration makes. The select-type and VDMK dialogs'
// controllers and observers pass their boss to their host base and add
// nothing yet; their behaviour comes with their dialogs.
#include "export/front/batch_dialogs.h"
#include "export/front/startup_options.h"
#include "host/plugins/startup_shutdown.h"
#include "host/ui/dialog_sdk.h"

#define QDX_FRONT_DIALOG(name)                           \
  class name##DialogController : public CDialogController { \
   public:                                                \
    using CDialogController::CDialogController;           \
  };                                                      \
  class name##DialogObserver : public CDialogObserver {   \
   public:                                                \
    using CDialogObserver::CDialogObserver;               \
  };

QDX_FRONT_DIALOG(SelectType)
QDX_FRONT_DIALOG(VDMK)

#undef QDX_FRONT_DIALOG
