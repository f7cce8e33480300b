/*
 * Builds the table of standard classes once, on the first call, by passing one registry through
 * the Register functions; each Session starts from its own copy.
 */
#include "host/view_registration.h"

namespace host {

const ClassRegistry& StandardClasses() {
  static const ClassRegistry classes = [] {
    ClassRegistry c;
    RegisterSessionViews(c);
    RegisterCommandViews(c);
    RegisterStreamViews(c);
    RegisterDocumentViews(c);
    RegisterTextViews(c);
    RegisterDrawingStyleViews(c);
    RegisterStyleViews(c);
    RegisterAttributeViews(c);
    RegisterTrackChangesViews(c);
    return c;
  }();
  return classes;
}

}  // namespace host
