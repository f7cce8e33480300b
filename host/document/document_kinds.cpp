#include "host/document/document_kinds.h"

#include <utility>

namespace host {

namespace {

template <std::size_t... I>
bool MakeByName(std::string_view name, ObjectRecord* out, std::index_sequence<I...>) {
  bool found = false;
  (
      [&] {
        using R = std::variant_alternative_t<I, ObjectRecord>;
        if (!found && KindTraits<R>::kName == name) {
          *out = R{};
          found = true;
        }
      }(),
      ...);
  return found;
}

}  // namespace

std::string_view KindName(const ObjectRecord& record) {
  return std::visit([](const auto& r) { return KindTraits<std::decay_t<decltype(r)>>::kName; }, record);
}

ClassID DefaultClassOf(const ObjectRecord& record) {
  return std::visit([](const auto& r) { return KindTraits<std::decay_t<decltype(r)>>::kDefaultClass; }, record);
}

bool KindAllowsClass(const ObjectRecord& record, ClassID cls) {
  return std::visit([&](const auto& r) { return KindTraits<std::decay_t<decltype(r)>>::AllowsClass(cls); },
                    record);
}

bool MakeRecordOfKind(std::string_view name, ObjectRecord* out) {
  return MakeByName(name, out, std::make_index_sequence<std::variant_size_v<ObjectRecord>>());
}

}  // namespace host
