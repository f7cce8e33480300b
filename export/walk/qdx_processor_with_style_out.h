#pragma once
// A folder processor that writes a style reference: the typed value stream
// `name` holding one long, the strings-map reference of the style's name.
#include <cstdint>

#include "container/qdx_out_nodes.h"

class QDX_ProcessorWithStyle_Out : public virtual QDX_OutFolderProcessor {
 public:
  virtual void WriteStyleRef(QDX_OutFolder& folder, std::uint32_t styleRef, const char* name);

  class StyleRefSaver final : public QDX_OutStreamProcessor {
   public:
    explicit StyleRefSaver(std::uint32_t value) : m_Value(value) {}
    void Process(QDX_OutStream& stream) override;

   private:
    std::uint32_t m_Value;
  };
};
