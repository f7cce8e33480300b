#pragma once
// The front's dialog controllers and observers and its start-up service as
// the registration makes them: each passes its boss to its host base and
// adds nothing yet; their behaviour comes with their dialogs.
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

QDX_FRONT_DIALOG(Options)
QDX_FRONT_DIALOG(SelectType)
QDX_FRONT_DIALOG(FolderQDX)
QDX_FRONT_DIALOG(FolderPDF)
QDX_FRONT_DIALOG(FolderQDX_PDF)
QDX_FRONT_DIALOG(ImportQDX)
QDX_FRONT_DIALOG(ExportFolder)
QDX_FRONT_DIALOG(VDMK)

#undef QDX_FRONT_DIALOG

class IniFileStartupShutdown : public CPMUnknown<IStartupShutdownService> {
 public:
  using CPMUnknown::CPMUnknown;
  virtual ~IniFileStartupShutdown() = default;
  void Startup() override {}
  void Shutdown() override {}
};
