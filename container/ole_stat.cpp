/*
 * Keeps a storage's Stat data together with a reference on that storage's handler, and moves the
 * class id between this snapshot and byte streams.
 */
#include "container/ole_stat.h"

#include <utility>

OLEStat_Impl::OLEStat_Impl(cfb::StatInfo stat, OLEHandler<cfb::Storage>* handler)
    : m_Stat(std::move(stat)), m_Handler(handler) {
  m_Handler->AddRef();
}

OLEStat_Impl::~OLEStat_Impl() { m_Handler->Release(); }

void OLEStat_Impl::WriteClassId(OutStream& out) { out.Write(m_Stat.clsid.bytes.data(), 16); }

bool OLEStat_Impl::ReadClassId(InStream& in) {
  CLSID id;
  std::uint32_t got = 0;
  // Read may deliver in pieces, say 10 bytes and then 6; a zero means the input ended.
  while (got < 16) {
    const std::uint32_t n = in.Read(id.bytes.data() + got, 16 - got);
    if (n == 0) return false;
    got += n;
  }
  m_Stat.clsid = id;
  m_Handler->Get().SetClass(id);
  return true;
}

const char16_t* OLEStat_Impl::GetName() const { return m_Stat.name.c_str(); }

const CLSID* OLEStat_Impl::GetClassId() const { return &m_Stat.clsid; }
