#pragma once
// Holder of one reference to a host interface; releases it when it goes.
#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"

class IDataBase;
class UIDRef;

namespace host {
IPMUnknown* InstantiateFrom(IDataBase* db, UID uid, PMIID iid);

// p as a T, or null when the object is no T (what dynamic_cast<T*> gives).
// An object's class and where p sits in it fix where its T sits, so the last
// class seen for each T (per thread) is remembered and a query answered by a
// view of the same class again costs no search of the class tree.
template <class T>
T* InterfaceCast(IPMUnknown* p) {
  if constexpr (std::is_same_v<std::remove_cv_t<T>, IPMUnknown>) {
    return p;
  } else {
    if (!p) return nullptr;
    struct Memo {
      const std::type_info* type = nullptr;
      std::ptrdiff_t from = 0;  // where p sits in the whole object
      std::ptrdiff_t to = 0;    // where the T sits in it
    };
    static thread_local Memo memo;
    const std::type_info* type = &typeid(*p);
    auto* whole = static_cast<char*>(dynamic_cast<void*>(p));
    const std::ptrdiff_t from = reinterpret_cast<char*>(p) - whole;
    if (type == memo.type && from == memo.from) return reinterpret_cast<T*>(whole + memo.to);
    T* t = dynamic_cast<T*>(p);
    if (t) memo = Memo{type, from, reinterpret_cast<char*>(const_cast<std::remove_cv_t<T>*>(t)) - whole};
    return t;
  }
}
}  // namespace host

template <class T>
class InterfacePtr {
 public:
  InterfacePtr() = default;
  // Takes over a reference the caller owns.
  explicit InterfacePtr(T* adopted) : m_P(adopted) {}
  // Queries `from` for iid (`from` keeps its own reference).
  InterfacePtr(const IPMUnknown* from, PMIID iid) : m_P(Cast(from ? from->QueryInterface(iid) : nullptr)) {}
  // Instantiates interface iid of an object of a database.
  InterfacePtr(IDataBase* db, UID uid, PMIID iid) : m_P(Cast(host::InstantiateFrom(db, uid, iid))) {}
  InterfacePtr(const UIDRef& ref, PMIID iid);

  // Takes over a reference to an interface that should be a T; releases it when it is not.
  static InterfacePtr Adopt(IPMUnknown* adopted) {
    InterfacePtr p;
    p.m_P = Cast(adopted);
    return p;
  }
  // Queries for T's default interface.
  static InterfacePtr Query(const IPMUnknown* from) { return InterfacePtr(from, T::kDefaultIID); }

  InterfacePtr(const InterfacePtr& other) : m_P(other.m_P) {
    if (m_P) m_P->AddRef();
  }
  InterfacePtr(InterfacePtr&& other) noexcept : m_P(std::exchange(other.m_P, nullptr)) {}
  InterfacePtr& operator=(InterfacePtr other) noexcept {
    std::swap(m_P, other.m_P);
    return *this;
  }
  ~InterfacePtr() {
    if (m_P) m_P->Release();
  }

  T* get() const { return m_P; }
  T* operator->() const { return m_P; }
  T& operator*() const { return *m_P; }
  explicit operator bool() const { return m_P != nullptr; }
  operator T*() const { return m_P; }  // NOLINT: as the host's holder converts
  // Hands the reference to the caller.
  T* forget() { return std::exchange(m_P, nullptr); }
  void reset(T* adopted = nullptr) {
    T* old = std::exchange(m_P, adopted);
    if (old) old->Release();
  }

 private:
  static T* Cast(IPMUnknown* p) {
    if (!p) return nullptr;
    T* t = host::InterfaceCast<T>(p);
    if (!t) p->Release();
    return t;
  }

  T* m_P = nullptr;
};
