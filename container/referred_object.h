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
// ReferredPtr lets go with Release() wherever it lets go (Reset, assignment,
// Adopt, destruction), so a node a processor kept is finished when the
// processor drops it normally. Its destructor cannot throw: a failed finish
// there is dropped, and the object's storage stays failed. The references
// an object holds itself go quietly when it is destroyed unfinished.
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
  // Lets a reference go when it is not the last (what either release does
  // then); false, with nothing changed, for the last one.
  bool DropShared() noexcept {
    if (m_Count <= 1) return false;
    --m_Count;
    return true;
  }
  // While an exception unwinds, or while an object is destroyed unfinished
  // (its own references then go with it): releases stay quiet.
  static bool ReleasingQuietly() noexcept;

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
  // Assignment and Adopt let the old object go on the success path: its
  // finishing may throw, and the holder keeps the new object all the same.
  ReferredPtr& operator=(const ReferredPtr& other) {
    T* old = m_Object;
    m_Object = other.m_Object;
    if (m_Object) Base(m_Object)->AddRef();
    if (old) Base(old)->Release();
    return *this;
  }
  ReferredPtr& operator=(ReferredPtr&& other) {
    if (this != &other) {
      T* old = std::exchange(m_Object, std::exchange(other.m_Object, nullptr));
      if (old) Base(old)->Release();
    }
    return *this;
  }
  ~ReferredPtr() {
    T* old = std::exchange(m_Object, nullptr);
    if (!old) return;
    // Only the last reference finishes or destroys: the others just go,
    // without asking whether the thread is unwinding.
    if (Base(old)->DropShared()) return;
    if (ReferredObject::ReleasingQuietly()) {
      Base(old)->ReleaseQuietly();
      return;
    }
    try {
      Base(old)->Release();
    } catch (...) {
      // Destroyed unfinished: its storage is failed and reports it.
    }
  }

  // Gives a new object's first reference to this holder.
  void Adopt(T* adopted) {
    T* old = std::exchange(m_Object, adopted);
    if (old) Base(old)->Release();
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
