#pragma once
// Intrusive reference counting for the nodes, storages and containers of
// the node layer. The count is 1 at construction: the creator holds that
// reference. Two ways to let a reference go:
//   Release()        the success path: the last reference finishes the
//                    object (Finish, which throws on failure) and destroys it;
//                    while an exception unwinds it is quiet.
//   ReleaseQuietly() never throws: the last reference destroys the object
//                    unfinished, which leaves its storage failed, so nothing
//                    later reports an incomplete container as complete.
// ReferredPtr's destructor releases quietly; Reset() is the success path.
#include <cstdint>
#include <utility>

class ReferredObject {
 public:
  ReferredObject() = default;
  ReferredObject(const ReferredObject&) = delete;
  ReferredObject& operator=(const ReferredObject&) = delete;

  std::uint32_t AddRef() noexcept { return ++m_Count; }
  std::uint32_t Release();
  std::uint32_t ReleaseQuietly() noexcept;
  std::uint32_t RefCount() const noexcept { return m_Count; }

 protected:
  virtual ~ReferredObject() = default;
  // Deletes the object through its virtual destructor.
  virtual void Destroy() noexcept { delete this; }
  // Completes the object on the success path; may throw FilterException.
  virtual void Finish() {}

 private:
  std::uint32_t m_Count = 1;
};

template <typename T>
class ReferredPtr {
 public:
  ReferredPtr() noexcept = default;
  // Takes over a reference the caller holds (a new object's first one).
  explicit ReferredPtr(T* adopted) noexcept : m_Object(adopted) {}
  ReferredPtr(const ReferredPtr& other) noexcept : m_Object(other.m_Object) {
    if (m_Object) Base(m_Object)->AddRef();
  }
  ReferredPtr(ReferredPtr&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
  ReferredPtr& operator=(const ReferredPtr& other) noexcept {
    T* old = m_Object;
    m_Object = other.m_Object;
    if (m_Object) Base(m_Object)->AddRef();
    if (old) Base(old)->ReleaseQuietly();
    return *this;
  }
  ReferredPtr& operator=(ReferredPtr&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(m_Object, std::exchange(other.m_Object, nullptr));
      if (old) Base(old)->ReleaseQuietly();
    }
    return *this;
  }
  ~ReferredPtr() {
    if (m_Object) Base(m_Object)->ReleaseQuietly();
  }

  // Gives a new object's first reference to this holder.
  void Adopt(T* adopted) noexcept {
    T* old = std::exchange(m_Object, adopted);
    if (old) Base(old)->ReleaseQuietly();
  }
  // The success-path release: the holder is empty afterwards, also when
  // finishing the object threw.
  void Reset() {
    if (T* old = std::exchange(m_Object, nullptr)) Base(old)->Release();
  }

  T* get() const noexcept { return m_Object; }
  T* operator->() const noexcept { return m_Object; }
  T& operator*() const noexcept { return *m_Object; }
  explicit operator bool() const noexcept { return m_Object != nullptr; }

 private:
  static ReferredObject* Base(T* object) noexcept { return object; }
  T* m_Object = nullptr;
};

// Keeps a container (writer or reader of a code file) alive while any node
// of it exists. The writer's Finish finishes the code file.
template <typename Storage>
class QDX_ReferredContainer final : public ReferredObject {
 public:
  explicit QDX_ReferredContainer(Storage storage) : m_Storage(std::move(storage)) {}
  const Storage& Get() const noexcept { return m_Storage; }

 protected:
  void Finish() override {
    if constexpr (requires { m_Storage->Finish(); }) m_Storage->Finish();
  }

 private:
  ~QDX_ReferredContainer() override = default;
  Storage m_Storage;
};
