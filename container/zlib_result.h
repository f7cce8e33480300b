#pragma once
// The one place where zlib results become FilterExceptions, for both
// directions. Each returns normally for a result that is not an error.
// The deflating side keeps its historic "ZLib: OUT OFMEMORY" text.

// Z_VERSION_ERROR, Z_BUF_ERROR, Z_MEM_ERROR and Z_STREAM_ERROR throw.
void CheckDeflateResult(int result);
// As the deflating side, plus Z_DATA_ERROR and Z_NEED_DICT.
void CheckInflateResult(int result);
