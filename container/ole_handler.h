#pragma once
// Holds one compound-file handle (a storage or a stream) and a reference on
// the handler of the storage that contains it, so that a storage stays open
// while anything opened inside it is. A handler stands for one reference of
// its creator plus Count() further ones; each reference on a handler is also
// one on every handler above it. The handle itself goes when the last
// handler sharing it is destroyed (copies of a storage share one handle).
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/cfb/storage.h"
#include "platform/cfb/stream.h"

template <class I>
class OLEHandler {
 public:
  using Parent = OLEHandler<cfb::Storage>;

  OLEHandler(std::shared_ptr<I> handle, Parent* parent) : m_Handle(std::move(handle)), m_Parent(parent) {
    if (m_Parent) m_Parent->AddRef();
  }
  OLEHandler(const OLEHandler&) = delete;
  OLEHandler& operator=(const OLEHandler&) = delete;

  virtual void AddRef() {
    ++m_Count;
    if (m_Parent) m_Parent->AddRef();
  }
  // The creator's own reference is the last: releasing it destroys the handler.
  virtual void Release() {
    if (m_Count > 0) {
      --m_Count;
      if (m_Parent) m_Parent->Release();
    } else {
      delete this;
    }
  }

  I& Get() const { return *m_Handle; }
  const std::shared_ptr<I>& Handle() const { return m_Handle; }
  Parent* GetParent() const { return m_Parent; }
  std::uint32_t Count() const { return m_Count; }

 protected:
  virtual ~OLEHandler() {
    m_Handle.reset();
    if (m_Parent) m_Parent->Release();
  }

 private:
  std::shared_ptr<I> m_Handle;
  Parent* m_Parent;
  std::uint32_t m_Count = 0;
};
