#pragma once
// The interface tables of each area, gathered by StandardClasses(). A new
// area adds its function here and a call in standard_classes.cpp.
#include "host/core/class_registry.h"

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
void RegisterSpreadViews(ClassRegistry& classes);
void RegisterPageItemViews(ClassRegistry& classes);
void RegisterStoryKindViews(ClassRegistry& classes);
void RegisterMeasurementUnitViews(ClassRegistry& classes);
void RegisterHyperlinkViews(ClassRegistry& classes);
void RegisterBookmarkViews(ClassRegistry& classes);
void RegisterTextVariableViews(ClassRegistry& classes);
void RegisterConditionalTextViews(ClassRegistry& classes);
void RegisterXMLElementViews(ClassRegistry& classes);
void RegisterRunInStyleViews(ClassRegistry& classes);
void RegisterFontViews(ClassRegistry& classes);
void RegisterSwatchViews(ClassRegistry& classes);
void RegisterOwnedItemViews(ClassRegistry& classes);
void RegisterInlineObjectViews(ClassRegistry& classes);
void RegisterThreadDictionaryViews(ClassRegistry& classes);
void RegisterTableViews(ClassRegistry& classes);
void RegisterFootnoteViews(ClassRegistry& classes);
void RegisterIndexViews(ClassRegistry& classes);
void RegisterCompositionViews(ClassRegistry& classes);
// What the import changes: languages, fonts, swatches and tints, the
// document setting and recomposition, links to files.
void RegisterLanguageViews(ClassRegistry& classes);
void RegisterDocumentSettingViews(ClassRegistry& classes);
void RegisterFontListViews(ClassRegistry& classes);
void RegisterSwatchEditViews(ClassRegistry& classes);
void RegisterFileLinkViews(ClassRegistry& classes);
// The rooms of the plug-in fronts.
void RegisterPluginViews(ClassRegistry& classes);
void RegisterUIViews(ClassRegistry& classes);
void RegisterBookViews(ClassRegistry& classes);
void RegisterPdfViews(ClassRegistry& classes);

}  // namespace host
