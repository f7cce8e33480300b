/*
 * Turns the zlib return codes that count as failures into exceptions; other codes, such as Z_OK
 * and Z_STREAM_END, just return.
 */
#include "container/zlib_result.h"

#include <zlib.h>

#include "container/filter_exception.h"

void CheckDeflateResult(int result) {
  switch (result) {
    case Z_VERSION_ERROR:
      ThrowFilterException("Zlib: WRONG VERSION");
    // This throws although zlib itself treats the code as recoverable, so a caller that means to
    // continue with more buffer space must handle it before calling here. The inflating side does
    // the same.
    case Z_BUF_ERROR:
      ThrowFilterException("Zlib: BUFFERING ERROR");
    case Z_MEM_ERROR:
      ThrowFilterException("ZLib: OUT OFMEMORY");
    case Z_STREAM_ERROR:
      ThrowFilterException("Zlib: STREAMING ERROR");
    default:
      return;
  }
}

void CheckInflateResult(int result) {
  switch (result) {
    case Z_VERSION_ERROR:
      ThrowFilterException("Zlib: WRONG VERSION");
    case Z_BUF_ERROR:
      ThrowFilterException("Zlib: BUFFERING ERROR");
    case Z_MEM_ERROR:
      ThrowFilterException("ZLib: OUT OF MEMORY");
    case Z_DATA_ERROR:
      ThrowFilterException("Zlib: INPUT DATA CORRUPT");
    case Z_STREAM_ERROR:
      ThrowFilterException("Zlib: STREAMING ERROR");
    case Z_NEED_DICT:
      ThrowFilterException("Zlib: INTERNAL DICTIONARY UNAVAILABLE");
    default:
      return;
  }
}
