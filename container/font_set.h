#pragma once
// The four default fonts of one section of the font-substitution map.
#include "container/char_buffer.h"

struct FontSet {
  CharBuffer m_Regular;
  CharBuffer m_Bold;
  CharBuffer m_Italic;
  CharBuffer m_BoldItalic;
};
