#include "export/walk/qdx_attrs_bundle_processor.h"

// The attribute vocabulary is not written yet: the bundle holds its columns
// and no record.
void QDX_AttrsBundleProcessor::Process(QDX_OutBundle&) {}
