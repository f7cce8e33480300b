#pragma once
// A growable buffer of character units (char or char16_t). It always keeps
// room for one more unit behind the used ones (length < capacity), so a
// terminator can be written in place at any time; the buffer itself does not
// keep one. It starts at 256 units and grows to four times the size needed.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "container/bounded_string.h"

template <typename T>
class StringBufer {
 public:
  static constexpr std::size_t kInitialCapacity = 256;

  StringBufer() { Reserve(kInitialCapacity); }
  StringBufer(const StringBufer& other) : StringBufer() { Append(other.m_Data, other.m_Length); }
  // The 8-bit buffer can also start from a C string (null is empty) or one byte.
  explicit StringBufer(const char* text)
    requires std::is_same_v<T, char>
      : StringBufer() {
    if (text) Append(text, BoundedLength(text, 0xFFFFFFFFu));
  }
  explicit StringBufer(char unit)
    requires std::is_same_v<T, char>
      : StringBufer() {
    Append(&unit, 1);
  }
  StringBufer& operator=(const StringBufer& other) {
    if (this != &other) Assign(other.m_Data, other.m_Length);
    return *this;
  }
  virtual ~StringBufer() { delete[] m_Data; }

  // Drops the content and allocates n units afresh (at least one).
  void Reserve(std::size_t n) {
    n = std::max<std::size_t>(n, 1);
    T* fresh = new T[n];
    delete[] m_Data;
    m_Data = fresh;
    m_Capacity = n;
    m_Length = 0;
  }

  // units may point into this buffer.
  void Append(const T* units, std::size_t n) {
    if (n == 0) return;
    if (n > std::numeric_limits<std::size_t>::max() / (4 * sizeof(T)) - m_Length) throw std::bad_alloc();
    if (m_Length + n >= m_Capacity) {
      Regrow(m_Length + n, m_Length, units, n);
    } else {
      std::memmove(m_Data + m_Length, units, n * sizeof(T));
    }
    m_Length += n;
  }
  void Append(T unit) { Append(&unit, 1); }

  // Replaces the content with n units (which may point into this buffer).
  void Assign(const T* units, std::size_t n) {
    if (n >= m_Capacity) {
      Regrow(n, 0, units, n);
    } else {
      std::memmove(m_Data, units, n * sizeof(T));
    }
    m_Length = n;
  }
  void Clear() { m_Length = 0; }

  // Capacity becomes four times needed (never less than the used units,
  // which are kept).
  void Grow(std::size_t needed) { Regrow(std::max(needed, m_Length), m_Length, nullptr, 0); }

  // Writes the terminator at data[length] (always in the array) and returns the text.
  const T* CStr() const {
    m_Data[m_Length] = T(0);
    return m_Data;
  }
  T* Data() { return m_Data; }
  const T* Data() const { return m_Data; }
  std::size_t Length() const { return m_Length; }
  std::size_t Capacity() const { return m_Capacity; }
  bool Empty() const { return m_Length == 0; }

 private:
  // New array of needed x 4 units holding the first keep units, then n units.
  void Regrow(std::size_t needed, std::size_t keep, const T* units, std::size_t n) {
    if (needed > std::numeric_limits<std::size_t>::max() / (4 * sizeof(T))) throw std::bad_alloc();
    T* fresh = new T[needed * 4];
    std::copy(m_Data, m_Data + keep, fresh);
    if (n) std::copy(units, units + n, fresh + keep);
    delete[] m_Data;
    m_Data = fresh;
    m_Capacity = needed * 4;
  }

  T* m_Data = nullptr;
  std::size_t m_Length = 0;
  std::size_t m_Capacity = 0;
};
