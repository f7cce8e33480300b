#pragma once
// A growing array for the code-file writer's tables, in blocks of 4,096
// entries: growing never copies what is there and never holds a second,
// larger array beside the first, and the room past the last entry is at
// most one block. A vector of a million 16-byte records would at times
// hold 48 MB for 16 MB of records (the old array and the doubled one).
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <typename T>
class CF_Table {
 public:
  static constexpr unsigned kBlockBits = 12;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;

  std::size_t size() const { return m_Size; }
  bool empty() const { return m_Size == 0; }
  T& operator[](std::size_t i) { return m_Blocks[i >> kBlockBits][i & (kBlockSize - 1)]; }
  const T& operator[](std::size_t i) const { return m_Blocks[i >> kBlockBits][i & (kBlockSize - 1)]; }
  T& back() { return (*this)[m_Size - 1]; }

  void push_back(const T& value) {
    if (m_Next == m_End) NewBlock();
    *m_Next++ = value;
    ++m_Size;
  }
  void Clear() {
    m_Blocks = std::vector<std::unique_ptr<T[]>>();
    m_Size = 0;
    m_Next = m_End = nullptr;
  }

 private:
  void NewBlock() {
    // Room in the block list first, so a failed allocation leaves no block unlisted.
    if (m_Blocks.size() == m_Blocks.capacity()) m_Blocks.reserve(std::max<std::size_t>(16, 2 * m_Blocks.size()));
    m_Blocks.push_back(std::unique_ptr<T[]>(new T[kBlockSize]));
    m_Next = m_Blocks.back().get();
    m_End = m_Next + kBlockSize;
  }

  std::vector<std::unique_ptr<T[]>> m_Blocks;
  std::size_t m_Size = 0;
  T* m_Next = nullptr;  // the room left in the last block
  T* m_End = nullptr;
};
