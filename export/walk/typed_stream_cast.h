#pragma once
// The walk's typed writes: every record field and text stream of a
// container is written through a QDX_OutStream that must be a QDX_Out<T>,
// hundreds of thousands of times. QDX_OutCast asks the stream's TypedPart
// first (one virtual call and a type_info comparison for the node layer's
// own streams) and casts only when that says no, with its FilterException
// for a stream of another element type. (A kept cast distance per stream
// type was tried before TypedPart existed; its thread-local look-up now
// costs more than the call it saved.)
#include <typeinfo>

#include "container/filter_exception.h"
#include "container/qdx_out_nodes.h"

template <typename T>
QDX_Out<T>& QDX_WalkCast(QDX_OutStream& stream) {
  return QDX_OutCast<T>(stream);
}

template <typename T>
void QDX_WalkWriteValue(QDX_OutStream* stream, const T& value) {
  if (!stream) ThrowFilterException("A value stream was written with values of another type");
  QDX_WalkCast<T>(*stream).Write(&value, 1);
}
