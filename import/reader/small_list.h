#pragma once
// A list of trivially copyable items that keeps its first N in place and
// moves to the heap only past them: the reader's nodes are opened for every
// run of text, and most of their lists are short.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

template <typename T, std::size_t N>
class SmallList {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  SmallList() = default;
  SmallList(const SmallList&) = delete;
  SmallList& operator=(const SmallList&) = delete;

  void push_back(const T& item) {
    if (m_More.empty()) {
      if (m_Size < N) {
        m_Inline[m_Size++] = item;
        return;
      }
      m_More.reserve(2 * N);
      m_More.assign(m_Inline, m_Inline + N);
    }
    m_More.push_back(item);
    ++m_Size;
  }
  void append(const T* items, std::size_t count) {
    if (m_More.empty() && m_Size + count <= N) {
      if (count) std::memcpy(m_Inline + m_Size, items, count * sizeof(T));
      m_Size += count;
      return;
    }
    if (m_More.empty()) m_More.assign(m_Inline, m_Inline + m_Size);
    m_More.insert(m_More.end(), items, items + count);
    m_Size += count;
  }
  // Drops the items from `size` on (size at most size()).
  void truncate(std::size_t size) {
    m_Size = size;
    if (!m_More.empty()) m_More.resize(size);
  }
  T* data() { return m_More.empty() ? m_Inline : m_More.data(); }
  const T* data() const { return m_More.empty() ? m_Inline : m_More.data(); }
  T* begin() { return data(); }
  T* end() { return data() + m_Size; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + m_Size; }
  std::size_t size() const { return m_Size; }
  bool empty() const { return m_Size == 0; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }

 private:
  T m_Inline[N];
  std::size_t m_Size = 0;
  std::vector<T> m_More;  // all of them, once there are more than N
};
