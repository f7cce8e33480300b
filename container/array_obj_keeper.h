#pragma once
// Owner of one array made with array new; frees it when it goes.
#include <utility>

template <typename T>
class ArrayObjKeeper {
 public:
  ArrayObjKeeper() = default;
  explicit ArrayObjKeeper(T* data) : m_Data(data) {}
  ArrayObjKeeper(const ArrayObjKeeper&) = delete;
  ArrayObjKeeper& operator=(const ArrayObjKeeper&) = delete;
  virtual ~ArrayObjKeeper() { Reset(nullptr); }

  T* Get() const { return m_Data; }
  // Takes data, freeing the array held before.
  void Reset(T* data) {
    delete[] std::exchange(m_Data, data);
  }

 private:
  T* m_Data = nullptr;
};
