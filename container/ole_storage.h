#pragma once
// A storage of a compound file (the file itself or a storage inside it) as a
// value: copying gives a second handle on the same storage, destroying gives
// the hold up. Every failure goes to OleErrorText and throws FilterException
// with the name of the element concerned. A compound file that was created
// is written by Close(), which must end a good export; without it the file
// stays unfinished (never a valid compound file).
#include <cstdint>
#include <memory>
#include <vector>

#include "container/ole_handler.h"
#include "container/ole_object.h"
#include "container/ole_stat.h"
#include "platform/win/hresult.h"

class OLEStorageEnumerator;
class OLEStream;

// Mode words of the callers: create (replacing) for writing, open for reading.
constexpr std::uint32_t kOleCreateMode = 0x1001;
constexpr std::uint32_t kOleReadMode = 0;
// How long opening a compound file waits before its one retry.
constexpr std::uint32_t kOleOpenRetryMs = 1200;

class OLEStorage : public OLEObject {
 public:
  // Opens (mode without 0x1000) or creates (with 0x1000, replacing a file) a
  // compound file; fileName is UTF-8. An opening refused for sharing,
  // locking, access, flags or function is retried once after 1200 ms. A file
  // that is no compound file, is damaged or has an unknown version gives
  // "The storage format of '%ls' is not supported". A created file gets
  // classId when it is not null.
  OLEStorage(const char* fileName, std::uint32_t mode, const CLSID* classId);
  // Opens a compound file held in memory for reading, as a file is opened;
  // name stands for the file in messages and GetName.
  OLEStorage(std::shared_ptr<std::vector<std::uint8_t>> bytes, const char16_t* name);
  // Opens or creates (mode with 0x1000) the storage `name` inside `parent`.
  OLEStorage(OLEStorage& parent, const char16_t* name, std::uint32_t mode);
  OLEStorage(const OLEStorage& other);
  OLEStorage& operator=(const OLEStorage&) = delete;
  ~OLEStorage() override;

  virtual OLEStorageEnumerator Enumerate();
  // Whether a sub-storage / stream of that name exists (it is opened and
  // given up at once); a missing one is false, any other failure throws.
  virtual bool HasStorage(const char16_t* name);
  virtual bool HasStream(const char16_t* name);
  virtual OLEStorage OpenStorage(const char16_t* name, std::uint32_t mode);
  virtual OLEStream OpenStream(const char16_t* name, std::uint32_t mode);
  // Not supported by the compound files here: they throw "Invalid flags
  // combination while accessing '%ls'".
  virtual void MoveElementTo(const char16_t* name, OLEStorage& destination, const char16_t* newName, bool move);
  virtual void DestroyElement(const char16_t* name);
  virtual void RenameElement(const char16_t* oldName, const char16_t* newName);
  // For a compound file: its path as given.
  virtual const char16_t* GetName() const;
  // The class id when the storage was opened.
  virtual const CLSID* GetClassId() const;
  virtual HRESULT SetClass(const CLSID& id);
  virtual OLEStat* GetStat();
  virtual const OLEStat* GetStat() const;
  // Sum (32-bit, wrapping) of the sizes of all streams below, through
  // enumerators; a storage opened write-only counts as empty.
  virtual std::uint32_t GetTotalSize();

  // A compound file: writes it and gives it up (throws on failure, and every
  // later use of any of its storages and streams throws). Sub-storages have
  // nothing to write: a no-op.
  void Close();

  OLEHandler<cfb::Storage>* GetHandler() const { return m_Handler; }

 private:
  void TakeStat(const char16_t* error_name);

  OLEHandler<cfb::Storage>* m_Handler = nullptr;
  OLEStat_Impl* m_Stat = nullptr;
};
