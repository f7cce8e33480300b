#pragma once
// Where the paragraph walk stands when it registers an object; kept for
// traces only.
#include <cstdint>

struct QDX_WalkPosition {
  std::int32_t m_Story = 0;
  std::int32_t m_Paragraph = 0;
  std::int32_t m_TextRun = 0;
  std::int32_t m_Position = 0;
  std::int32_t m_Table = 0;
};
