/*
 * Puts a provider's reason for a failed export into the current session's event log.
 */
#include "host/books/export_provider.h"
#include "host/session/session.h"

void ExportUtils::ReportExportFailure(const PMString& why) {
  if (host::Session* session = host::Session::Current()) session->Events().Add("export", "failed: " + why.GetPlatformString());
}
