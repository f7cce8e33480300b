#include "host/document/document_data.h"

namespace host {

UID DocumentData::Add(ClassID cls, ObjectRecord record) {
  const UID uid = next_uid++;
  objects[uid] = ObjectData{cls, {}, std::move(record)};
  return uid;
}

const ObjectData* DocumentData::Find(UID uid) const {
  if (uid == kInvalidUID) return nullptr;
  const auto it = objects.find(uid);
  return it == objects.end() ? nullptr : &it->second;
}

ObjectData* DocumentData::Find(UID uid) {
  if (uid == kInvalidUID) return nullptr;
  const auto it = objects.find(uid);
  return it == objects.end() ? nullptr : &it->second;
}

}  // namespace host
