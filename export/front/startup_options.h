#pragma once
// The start-up service, which reads the settings once and builds (or
// removes) the plug-in's submenu in the File menu, and the options dialog,
// whose one checkbox turns the extended interface on or off: its OK stores
// the setting in id.ini and leaves the menus as a start-up with that id.ini
// builds them.
#include <memory>

#include "container/ini_options.h"
#include "host/plugins/startup_shutdown.h"
#include "host/ui/dialog_sdk.h"
#include "host/ui/menu_manager.h"

// The extendedInterface setting as the start-up read it and the options dialog last left it.
extern bool gExtendedInterface;

constexpr const char* kNewExportSubmenuPath = "Main:&File:0xb4f00kNewExportMenuKey:";
constexpr const char* kNewExportMenuPath = "Main:&File:0xb4f00kNewExportMenuKey";

// The submenu removed, then, when on, made at 1401.0 with the book and
// folder actions (+0x02, +0x03, +0x04 at 1.0, 2.0, 3.0).
void BuildFileSubmenu(IMenuManager* menus, bool on);

class IniFileStartupShutdown : public CPMUnknown<IStartupShutdownService> {
 public:
  using CPMUnknown::CPMUnknown;
  virtual ~IniFileStartupShutdown() = default;
  void Startup() override;
  void Shutdown() override {}

 private:
  std::unique_ptr<IniOptions> m_Options;
};

class OptionsDialogController : public CDialogController {
 public:
  using CDialogController::CDialogController;
  ~OptionsDialogController() override = default;
  void InitializeDialogFields(IActiveContext* context) override;
  WidgetID ValidateDialogFields(IActiveContext*) override { return WidgetID(); }
  void ApplyDialogFields(IActiveContext*, const WidgetID&) override;
};

class OptionsDialogObserver : public CDialogObserver {
 public:
  using CDialogObserver::CDialogObserver;
  ~OptionsDialogObserver() override = default;
  void AutoAttach() override;
  void AutoDetach() override;
  void Update(ClassID change, ISubject* subject, PMIID protocol, void* changedBy) override;
};

constexpr WidgetID kAboutButton{0xb4f00 + 0x01};
constexpr WidgetID kExtendedInterfaceBox{0xb4f00 + 0x0b};
