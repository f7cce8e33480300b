#include "import/engine/recompose.h"

// The host's recomposition interface of the document comes with the host's
// document edits; until then there is nothing to ask.
void RecomposeAllStories(IDocument*) {}
