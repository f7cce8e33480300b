/*
 * Reports the current session's feature set, or the Roman one without a session.
 */
#include "host/session/locale_setting.h"

#include "host/session/session.h"

PMLocaleId WLocaleSetting::GetLocale() {
  const host::Session* session = host::Session::Current();
  return PMLocaleId(session ? session->FeatureSet() : host::kRomanFeatureSet);
}
