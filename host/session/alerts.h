#pragma once
// The host's alerts. Each is logged and answered by the session's answer
// provider; none blocks.
#include <cstdint>
#include <vector>

#include "host/session/answer_provider.h"
#include "host/values/pm_string.h"

class CAlert {
 public:
  // The button pressed, from 1.
  static std::int16_t InformationAlert(const PMString& message);
  static std::int16_t WarningAlert(const PMString& message);
  static std::int16_t ErrorAlert(const PMString& message);
  static std::int16_t ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
                                 const PMString& button3, std::int16_t defaultButton, std::int16_t cancelButton);
};

// The host's system beep: logged as a "beep" event.
void SystemBeep();
