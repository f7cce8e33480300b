#pragma once
// The interface tables of each area, gathered by StandardClasses(). A new
// area adds its function here and a call in standard_classes.cpp.
#include "host/class_registry.h"

namespace host {

void RegisterSessionViews(ClassRegistry& classes);
void RegisterCommandViews(ClassRegistry& classes);
void RegisterStreamViews(ClassRegistry& classes);
void RegisterDocumentViews(ClassRegistry& classes);
void RegisterTextViews(ClassRegistry& classes);
void RegisterDrawingStyleViews(ClassRegistry& classes);
void RegisterStyleViews(ClassRegistry& classes);
void RegisterAttributeViews(ClassRegistry& classes);
void RegisterTrackChangesViews(ClassRegistry& classes);

}  // namespace host
