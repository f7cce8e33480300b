/*
 * Answers questions about a record's kind by handing its active alternative to KindTraits, and
 * goes the other way by comparing a text with each alternative's name.
 */
#include "host/document/document_kinds.h"

#include <utility>

namespace host {

namespace {

template <std::size_t... I>
bool MakeByName(std::string_view name, ObjectRecord* out, std::index_sequence<I...>) {
  // Stays false for an unknown name, and *out is then left as it was.
  bool found = false;
  (
      [&] {
        using R = RecordKindAt<I>;
        // After a match the rest of the fold still runs but compares nothing more.
        if (!found && KindTraits<R>::kName == name) {
          out->emplace<I>();
          found = true;
        }
      }(),
      ...);
  return found;
}

}  // namespace

std::string_view KindName(const ObjectRecord& record) {
  return VisitRecord([](const auto& r) { return KindTraits<std::decay_t<decltype(r)>>::kName; }, record);
}

ClassID DefaultClassOf(const ObjectRecord& record) {
  return VisitRecord([](const auto& r) { return KindTraits<std::decay_t<decltype(r)>>::kDefaultClass; }, record);
}

bool KindAllowsClass(const ObjectRecord& record, ClassID cls) {
  return VisitRecord([&](const auto& r) { return KindTraits<std::decay_t<decltype(r)>>::AllowsClass(cls); },
                     record);
}

bool MakeRecordOfKind(std::string_view name, ObjectRecord* out) {
  return MakeByName(name, out, std::make_index_sequence<kRecordKinds>());
}

}  // namespace host
