/*
 * Gathers the interface tables of the areas into one registry that callers share by reference.
 */
#include "host/core/view_registration.h"

namespace host {

const ClassRegistry& StandardClasses() {
  // The lambda runs at the first call, and the language makes other threads wait until it is done;
  // later calls return the same registry. If a Register function throws, the static stays unset
  // and the next call starts again with an empty registry.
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
    RegisterSpreadViews(c);
    RegisterPageItemViews(c);
    RegisterStoryKindViews(c);
    RegisterMeasurementUnitViews(c);
    RegisterHyperlinkViews(c);
    RegisterBookmarkViews(c);
    RegisterTextVariableViews(c);
    RegisterConditionalTextViews(c);
    RegisterXMLElementViews(c);
    RegisterRunInStyleViews(c);
    RegisterFontViews(c);
    RegisterSwatchViews(c);
    RegisterOwnedItemViews(c);
    RegisterInlineObjectViews(c);
    RegisterThreadDictionaryViews(c);
    RegisterTableViews(c);
    RegisterFootnoteViews(c);
    RegisterIndexViews(c);
    RegisterCompositionViews(c);
    RegisterLanguageViews(c);
    RegisterDocumentSettingViews(c);
    RegisterFontListViews(c);
    RegisterSwatchEditViews(c);
    RegisterFileLinkViews(c);
    RegisterPluginViews(c);
    RegisterUIViews(c);
    RegisterBookViews(c);
    RegisterPdfViews(c);
    // Callers only get the registry as const, so a new area has to register above this return.
    return c;
  }();
  return classes;
}

}  // namespace host
