// The books' interfaces (registered once the books are built).
#include "host/core/view_registration.h"

namespace host {
void RegisterBookViews(ClassRegistry&) {}
}  // namespace host
