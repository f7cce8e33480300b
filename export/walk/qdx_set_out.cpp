/*
 * Writes a set's child as a numbered subfolder under the set's item name.
 */
#include "export/walk/qdx_set_out.h"

void QDX_Set_Out::AddItem(QDX_OutFolder& folder, QDX_OutFolderProcessor& child, std::uint32_t index) {
  folder.ProcessSubFolder(child, m_ItemName, index);
}
