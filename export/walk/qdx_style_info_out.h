#pragma once
// The base of the style processor: attributes and the style's own and base
// style references.
#include <cstdint>

#include "container/qdx_processor_with_attrs_out.h"
#include "export/walk/qdx_processor_with_style_out.h"

class QDX_StyleInfo_Out : public QDX_ProcessorWithAttrs_Out, public QDX_ProcessorWithStyle_Out {
 public:
  virtual void WriteThisStyleRef(QDX_OutFolder& folder, std::uint32_t styleRef, const char* name) {
    WriteStyleRef(folder, styleRef, name);
  }
  virtual void WriteBaseStyleRef(QDX_OutFolder& folder, std::uint32_t styleRef, const char* name) {
    WriteStyleRef(folder, styleRef, name);
  }
};
