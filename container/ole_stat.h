#pragma once
// What a storage knew about itself when it was opened (name, class id, mode),
// and the class id's 16 bytes as they travel in element records.
#include <cstdint>

#include "container/byte_streams.h"
#include "container/ole_handler.h"
#include "container/ole_object.h"
#include "platform/cfb/guid.h"
#include "platform/cfb/stat_info.h"

using CLSID = cfb::Guid;

class OLEStat {
 public:
  virtual ~OLEStat() = default;
  virtual void WriteClassId(OutStream& out) = 0;
  virtual bool ReadClassId(InStream& in) = 0;
};

class OLEStat_Impl : public OLEStat, public OLEObject {
 public:
  // Takes a reference on the storage's handler for its lifetime.
  OLEStat_Impl(cfb::StatInfo stat, OLEHandler<cfb::Storage>* handler);
  OLEStat_Impl(const OLEStat_Impl&) = delete;
  OLEStat_Impl& operator=(const OLEStat_Impl&) = delete;
  ~OLEStat_Impl() override;

  // Writes the 16 bytes of the kept class id.
  void WriteClassId(OutStream& out) override;
  // Reads 16 bytes and gives them to the storage as its class; false (and
  // nothing changed) when fewer than 16 arrive.
  bool ReadClassId(InStream& in) override;
  virtual const char16_t* GetName() const;
  virtual const CLSID* GetClassId() const;
  std::uint32_t GetMode() const { return m_Stat.mode; }

 private:
  cfb::StatInfo m_Stat;
  OLEHandler<cfb::Storage>* m_Handler;
};
