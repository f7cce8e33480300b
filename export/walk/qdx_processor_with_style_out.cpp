/*
 * Writes a style reference as a named stream typed as a 32-bit integer; the folder is handed a
 * small saver that supplies the value.
 */
#include "export/walk/qdx_processor_with_style_out.h"

#include "export/walk/typed_stream_cast.h"

void QDX_ProcessorWithStyle_Out::WriteStyleRef(QDX_OutFolder& folder, std::uint32_t styleRef, const char* name) {
  StyleRefSaver saver(styleRef);
  folder.ProcessStream(saver, typeid(std::int32_t), name, 0);
}

void QDX_ProcessorWithStyle_Out::StyleRefSaver::Process(QDX_OutStream& stream) {
  // The stored long is the reference's bits: 0xFFFFFFFF stays -1.
  QDX_WalkWriteValue(&stream, static_cast<std::int32_t>(m_Value));
}
