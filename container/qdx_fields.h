#pragma once
// The field lists of record types: a record reports its fields (element
// type, column name, index) to a receiver; QDX_FieldsList collects them in
// ascending index, whatever order they were reported in.
#include <cstdint>
#include <map>
#include <string>
#include <typeinfo>

#include "container/polymorphic.h"

class QDX_FieldReceiver : public polymorphic {
 public:
  virtual void AddField(const std::type_info& type, const char* name, std::uint32_t index) = 0;
};

class QDX_FieldsEnumerator : public polymorphic {
 public:
  virtual void EnumerateFields(QDX_FieldReceiver& receiver) const = 0;
};

class QDX_FieldsList final : public QDX_FieldReceiver {
 public:
  struct Field {
    const std::type_info* type;
    std::string name;
  };
  explicit QDX_FieldsList(const QDX_FieldsEnumerator* fields = nullptr) {
    if (fields) fields->EnumerateFields(*this);
  }
  // A second field of the same index replaces the first.
  void AddField(const std::type_info& type, const char* name, std::uint32_t index) override {
    m_Fields[index] = Field{&type, name ? name : ""};
    m_Cursor = m_Fields.begin();
  }
  // The field at the cursor, and the cursor moves on; false at the end.
  bool NextField(std::uint32_t& index, Field& field) {
    if (m_Cursor == m_Fields.end()) return false;
    index = m_Cursor->first;
    field = m_Cursor->second;
    ++m_Cursor;
    return true;
  }
  const std::map<std::uint32_t, Field>& Fields() const { return m_Fields; }

 private:
  std::map<std::uint32_t, Field> m_Fields;
  std::map<std::uint32_t, Field>::const_iterator m_Cursor = m_Fields.end();
};
