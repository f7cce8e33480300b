// The PDF command's interfaces (registered once the PDF writer is built).
#include "host/core/view_registration.h"

namespace host {
void RegisterPdfViews(ClassRegistry&) {}
}  // namespace host
