#include "import/reader/qdx_in_records.h"

#include <initializer_list>

namespace {
bool ReadOneOf(std::uint32_t index, QDX_InStream* stream, std::initializer_list<std::uint32_t*> fields) {
  if (index >= fields.size()) return false;
  return QDX_ReadLongField(stream, *fields.begin()[index]);
}
}  // namespace

bool QDX_ReadLongValue(QDX_InStream* stream, std::uint32_t& field) {
  std::int32_t value = 0;
  if (!QDX_ReadValue(stream, value)) return false;
  field = static_cast<std::uint32_t>(value);
  return true;
}

bool QDX_Attr_Rec_In::ReadField(std::uint32_t index, QDX_InStream* stream) {
  return ReadOneOf(index, stream, {&m_NameRef, &m_ValueRef});
}
bool QDX_Attr_In::ReadField(std::uint32_t index, QDX_InStream* stream) {
  return ReadOneOf(index, stream, {&m_NameRef, &m_ValueRef});
}
bool QDX_SpecialChar_Rec_In::ReadField(std::uint32_t index, QDX_InStream* stream) {
  return ReadOneOf(index, stream, {&m_NameRef, &m_DataRef});
}
bool QDX_TextVariables_Rec_In::ReadField(std::uint32_t index, QDX_InStream* stream) {
  return ReadOneOf(index, stream, {&m_UIDRef, &m_ValueRef});
}
bool QDX_ConditionalText_Rec_In::ReadField(std::uint32_t index, QDX_InStream* stream) {
  return ReadOneOf(index, stream, {&m_UIDRef, &m_ValueRef});
}
bool QDX_PlaceHolder_Rec_In::ReadField(std::uint32_t index, QDX_InStream* stream) {
  return ReadOneOf(index, stream, {&m_ObjectFolderID, &m_ObjectTypeRef, &m_ObjectUID});
}

void QDX_Attr_InXRef::EnumerateFields(QDX_FieldReceiver& receiver) const {
  QDX_AddLongField(receiver, "m_ObjectFolderID", 0);
  QDX_AddLongField(receiver, "m_ObjectTypeRef", 1);
  QDX_AddLongField(receiver, "m_RefTypeRef", 2);
  QDX_AddLongField(receiver, "m_ObjectUID", 3);
  QDX_AddLongField(receiver, "m_ObjectName", 4);
}
bool QDX_Attr_InXRef::ReadField(std::uint32_t index, QDX_InStream* stream) {
  return ReadOneOf(index, stream, {&m_ObjectFolderID, &m_ObjectTypeRef, &m_RefTypeRef, &m_ObjectUID, &m_Name});
}

bool QDX_NumberedString_In::ReadField(std::uint32_t index, QDX_InStream* stream) {
  if (index == 0) return QDX_ReadLongField(stream, m_Ref);
  if (index == 1) return QDX_ReadValue(stream, m_String);
  return false;
}
