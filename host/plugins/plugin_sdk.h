#pragma once
// What a plug-in module is built from: its factory records (one per
// implementation), the plug-in object that hands them to the host, the base
// of its implementations and its module entry.
#include <cstddef>
#include <cstdint>
#include <new>

#include "host/core/boss.h"
#include "host/core/id_types.h"
#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"
#include "host/values/id_file.h"
#include "platform/win/win_types.h"

// The static record of one implementation. Each record puts itself at the
// head of its module's list while the module loads (the list head is the
// module's own: every module has one).
struct FactoryRecord {
  using CreateProc = IPMUnknown* (*)(IPMUnknown* boss);  // null: not made
  using DestroyProc = IPMUnknown* (*)(IPMUnknown* object);
  using SizeProc = std::size_t (*)();

  FactoryRecord(FactoryRecord*& head, std::uint32_t id, CreateProc createProc, DestroyProc destroyProc,
                SizeProc sizeProc)
      : implementationID(id), create(createProc), destroy(destroyProc), size(sizeProc), next(head) {
    head = this;
  }

  std::uint32_t implementationID;
  CreateProc create;
  DestroyProc destroy;
  SizeProc size;
  std::uint64_t reserved[3] = {0, 0, 0};
  FactoryRecord* next;
};

// The three procedures of a record for implementation T: a new T over the
// boss (null, without constructing, when the allocation fails), its
// deletion (null for null), and its size.
template <class T>
IPMUnknown* FactoryCreate(IPMUnknown* boss) {
  return new (std::nothrow) T(boss);
}
template <class T>
IPMUnknown* FactoryDestroy(IPMUnknown* object) {
  if (!object) return nullptr;
  delete static_cast<T*>(object);
  return nullptr;
}
template <class T>
std::size_t FactorySize() {
  return sizeof(T);
}

// 0x104: the session's registration of implementations.
class IImplementationRegistration : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ImplementationRegistration;
  virtual void RegisterImplementation(PluginID plugin, ImplementationID id, FactoryRecord::CreateProc create,
                                      FactoryRecord::DestroyProc destroy, FactoryRecord::SizeProc size,
                                      std::uint64_t reserved1, std::uint64_t reserved2,
                                      std::uint64_t reserved3) = 0;
};

// The plug-in object a module's GetPlugIn returns.
class PlugIn {
 public:
  // head: the module's list of factory records.
  explicit PlugIn(FactoryRecord* const* head) : m_Head(head) {}
  virtual ~PlugIn() = default;
  PlugIn(const PlugIn&) = delete;
  PlugIn& operator=(const PlugIn&) = delete;

  // Hands every record, from the list's head, to the session's 0x104; with
  // no such interface nothing is registered and nothing is said. May be
  // repeated.
  virtual bool16 Register(PluginID id);
  // The plug-in's resource file: its module's path, kept by the module entry.
  virtual IDFile WResourceAccess() const { return m_ResourceFile; }
  void SetResourceFile(IDFile file) { m_ResourceFile = std::move(file); }

 private:
  FactoryRecord* const* m_Head;
  IDFile m_ResourceFile;
};

// The one export of a module: extern "C" PlugIn* GetPlugIn();
using GetPlugInProc = PlugIn* (*)();
constexpr const char* kGetPlugInSymbol = "GetPlugIn";

// Base of an implementation: the interface calls of IPMUnknown go to the
// owning boss, so every implementation of one object shares its count.
template <class T>
class CPMUnknown : public T {
 public:
  explicit CPMUnknown(IPMUnknown* boss) : m_OwnerBoss(boss) {}
  IPMUnknown* QueryInterface(PMIID iid) const override { return m_OwnerBoss->QueryInterface(iid); }
  void AddRef() const override { m_OwnerBoss->AddRef(); }
  void Release() const override { m_OwnerBoss->Release(); }
  host::Boss& GetBoss() const override { return m_OwnerBoss->GetBoss(); }

 protected:
  IPMUnknown* OwnerBoss() const { return m_OwnerBoss; }

 private:
  IPMUnknown* m_OwnerBoss;  // no reference: the boss owns this object
};

namespace host {
// Calls the module's entry with the attach reason when the module's statics
// are built, and with the detach reason when they go: the entry of a module
// on the host platform. Define one, after the records, with QDX_MODULE_ENTRY.
class ModuleEntry {
 public:
  using Entry = BOOL (*)(HINSTANCE module, DWORD reason, LPVOID reserved);
  ModuleEntry(Entry entry, HINSTANCE module) : m_Entry(entry), m_Module(module) {
    m_Entry(m_Module, DLL_PROCESS_ATTACH, nullptr);
  }
  ~ModuleEntry() { m_Entry(m_Module, DLL_PROCESS_DETACH, nullptr); }
  ModuleEntry(const ModuleEntry&) = delete;
  ModuleEntry& operator=(const ModuleEntry&) = delete;

 private:
  Entry m_Entry;
  HINSTANCE m_Module;
};
}  // namespace host

// The module's handle is the address of a byte of the module's own.
#define QDX_MODULE_ENTRY(entryFunction)                                 \
  namespace {                                                           \
  const char qdxModuleAnchor = 0;                                       \
  const host::ModuleEntry qdxModuleEntry(&entryFunction, &qdxModuleAnchor); \
  }
