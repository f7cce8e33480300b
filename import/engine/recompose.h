#pragma once
// Recomposes every story of the document once its text is rewritten.
class IDocument;
void RecomposeAllStories(IDocument* document);
