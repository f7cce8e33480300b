#pragma once
// The base of every run kind: attributes and a style reference.
#include "container/qdx_processor_with_attrs_out.h"
#include "export/walk/qdx_processor_with_style_out.h"

class QDX_TextRun_Out : public QDX_ProcessorWithAttrs_Out, public QDX_ProcessorWithStyle_Out {};
