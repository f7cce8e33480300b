#pragma once
// The walk's typed writes: QDX_OutCast and QDX_WriteValue with the cast's
// answer kept. Every record field and text stream of a container is written
// through a QDX_OutStream that must be a QDX_Out<T>, hundreds of thousands of
// times, and the cast through the virtual bases costs more than the write.
// Within one complete type the QDX_Out<T> part always lies at the same
// distance from its QDX_OutStream base, so the distance found for the last
// type met is used again for a stream of that very type (its type_info
// object, compared by address: a type seen through another copy of its
// type_info is just cast again). Any other stream goes through QDX_OutCast,
// with its FilterException for a stream of another element type.
#include <cstddef>
#include <typeinfo>

#include "container/filter_exception.h"
#include "container/qdx_out_nodes.h"

template <typename T>
QDX_Out<T>& QDX_WalkCast(QDX_OutStream& stream) {
  struct Known {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
  };
  thread_local Known known;
  const std::type_info* type = &typeid(stream);
  auto* base = reinterpret_cast<char*>(&stream);
  if (type == known.type) return *reinterpret_cast<QDX_Out<T>*>(base + known.offset);
  QDX_Out<T>& typed = QDX_OutCast<T>(stream);
  known.type = type;
  known.offset = reinterpret_cast<char*>(&typed) - base;
  return typed;
}

template <typename T>
void QDX_WalkWriteValue(QDX_OutStream* stream, const T& value) {
  if (!stream) ThrowFilterException("A value stream was written with values of another type");
  QDX_WalkCast<T>(*stream).Write(&value, 1);
}
