/*
 * Invalidates the document's composition before recomposing it; a document without a recomposer is
 * left as it is.
 */
#include "import/engine/recompose.h"

#include "host/core/interface_ptr.h"
#include "host/document/document_interfaces.h"
#include "host/text/document_setting.h"

void RecomposeAllStories(IDocument* document) {
  InterfacePtr<IRecomposer> recomposer(document, kIID_Recomposer);
  if (!recomposer) return;
  recomposer->InvalidateAll(0);
  recomposer->RecomposeAll();
}
