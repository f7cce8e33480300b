/*
 * Passes calls on to a wrapped container while hiding names that hold a folder mark, both when a
 * stream is opened and when streams are listed.
 */
#include "import/reader/cf_unfolded_storage.h"

#include <cstring>

#include "container/cf_name_composer.h"

namespace {

// A null name counts as unmarked and is passed on.
bool HasMark(const char* name) {
  return name && (std::strchr(name, kCF_MemberMark) || std::strchr(name, kCF_IndexMark));
}

class UnfoldedFilter final : public CF_EnumerableInStorage::IdentifierReceiver {
 public:
  explicit UnfoldedFilter(IdentifierReceiver& receiver) : m_Receiver(receiver) {}
  bool Receive(const char* name, std::uint32_t elementNumber) override {
    // A marked name is answered with true without reaching the receiver; for other names the
    // receiver's own answer goes back to the container.
    return HasMark(name) || m_Receiver.Receive(name, elementNumber);
  }

 private:
  IdentifierReceiver& m_Receiver;
};

}  // namespace

Variant CF_UnfoldedStorage::GetProperty(std::uint32_t id) { return m_Container->GetProperty(id); }

std::unique_ptr<CF_InStream> CF_UnfoldedStorage::OpenStream(const char* name, std::uint32_t elementNumber) {
  if (HasMark(name)) return nullptr;
  return m_Container->OpenStream(name, elementNumber);
}

bool CF_UnfoldedStorage::EnumerateStreams(IdentifierReceiver& receiver) {
  UnfoldedFilter filter(receiver);
  return m_Container->EnumerateStreams(filter);
}
