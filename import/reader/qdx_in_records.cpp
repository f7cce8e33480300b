/*
 * Fills the reader's records from column streams, one field per call. LongFields gives out
 * pointers to a record's u32 fields in column order, and ReadField fetches that same list through
 * ReadLongOf to find the field for an index, so the order of each list decides which column lands
 * where. The record with a string has no such list and chooses its field by hand. An index past
 * the last field, or a failed read, comes back as false.
 */
#include "import/reader/qdx_in_records.h"

#include <initializer_list>

namespace {
// The position in the list becomes the field index. Nothing is checked against the room in
// fields.at, which must hold the longest list here, five pointers. The constant true lets
// LongFields return this call directly.
bool PointAt(QDX_LongFields& fields, std::initializer_list<std::uint32_t*> at) {
  fields.count = 0;
  for (std::uint32_t* field : at) fields.at[fields.count++] = field;
  return true;
}

// One value of field index of a record of u32 fields; the record's own
// list, without a virtual call.
template <typename Record>
bool ReadLongOf(Record& record, std::uint32_t index, QDX_InStream* stream) {
  QDX_LongFields fields;
  record.Record::LongFields(fields);
  // A two-field record accepts index 0 and 1; index 2 is refused before the stream is touched.
  if (index >= fields.count) return false;
  return QDX_ReadLongField(stream, *fields.at[index]);
}
}  // namespace

// The slower path of QDX_ReadLongField, for when the four bytes are not held in the read-ahead.
// The column holds signed values, and the cast keeps their bits: -1 becomes 0xFFFFFFFF, the same
// as none. On failure field keeps what it had.
bool QDX_ReadLongValue(QDX_InStream* stream, std::uint32_t& field) {
  std::int32_t value = 0;
  if (!QDX_ReadValue(stream, value)) return false;
  field = static_cast<std::uint32_t>(value);
  return true;
}

bool QDX_Attr_Rec_In::LongFields(QDX_LongFields& fields) { return PointAt(fields, {&m_NameRef, &m_ValueRef}); }
bool QDX_Attr_Rec_In::ReadField(std::uint32_t index, QDX_InStream* stream) { return ReadLongOf(*this, index, stream); }

// CF_Attr is the base here, not QDX_Attr_Rec, so the listing is borrowed from a QDX_Attr_Rec to
// keep both types on the same columns.
void QDX_Attr_In::EnumerateFields(QDX_FieldReceiver& receiver) const {
  static const QDX_Attr_Rec kFields;  // not one made per bundle
  kFields.EnumerateFields(receiver);
}
bool QDX_Attr_In::LongFields(QDX_LongFields& fields) { return PointAt(fields, {&m_NameRef, &m_ValueRef}); }
bool QDX_Attr_In::ReadField(std::uint32_t index, QDX_InStream* stream) { return ReadLongOf(*this, index, stream); }

bool QDX_SpecialChar_Rec_In::LongFields(QDX_LongFields& fields) { return PointAt(fields, {&m_NameRef, &m_DataRef}); }
bool QDX_SpecialChar_Rec_In::ReadField(std::uint32_t index, QDX_InStream* stream) {
  return ReadLongOf(*this, index, stream);
}

bool QDX_TextVariables_Rec_In::LongFields(QDX_LongFields& fields) { return PointAt(fields, {&m_UIDRef, &m_ValueRef}); }
bool QDX_TextVariables_Rec_In::ReadField(std::uint32_t index, QDX_InStream* stream) {
  return ReadLongOf(*this, index, stream);
}

bool QDX_ConditionalText_Rec_In::LongFields(QDX_LongFields& fields) {
  return PointAt(fields, {&m_UIDRef, &m_ValueRef});
}
bool QDX_ConditionalText_Rec_In::ReadField(std::uint32_t index, QDX_InStream* stream) {
  return ReadLongOf(*this, index, stream);
}

bool QDX_PlaceHolder_Rec_In::LongFields(QDX_LongFields& fields) {
  return PointAt(fields, {&m_ObjectFolderID, &m_ObjectTypeRef, &m_ObjectUID});
}
bool QDX_PlaceHolder_Rec_In::ReadField(std::uint32_t index, QDX_InStream* stream) {
  return ReadLongOf(*this, index, stream);
}

// The numbers must match the positions in LongFields below: what is read for index 4 goes into
// m_Name, though it is listed under another name.
void QDX_Attr_InXRef::EnumerateFields(QDX_FieldReceiver& receiver) const {
  QDX_AddLongField(receiver, "m_ObjectFolderID", 0);
  QDX_AddLongField(receiver, "m_ObjectTypeRef", 1);
  QDX_AddLongField(receiver, "m_RefTypeRef", 2);
  QDX_AddLongField(receiver, "m_ObjectUID", 3);
  QDX_AddLongField(receiver, "m_ObjectName", 4);
}
bool QDX_Attr_InXRef::LongFields(QDX_LongFields& fields) {
  return PointAt(fields, {&m_ObjectFolderID, &m_ObjectTypeRef, &m_RefTypeRef, &m_ObjectUID, &m_Name});
}
bool QDX_Attr_InXRef::ReadField(std::uint32_t index, QDX_InStream* stream) { return ReadLongOf(*this, index, stream); }

// LongFields is not overridden, since it can describe u32 fields alone and index 1 is a string.
bool QDX_NumberedString_In::ReadField(std::uint32_t index, QDX_InStream* stream) {
  if (index == 0) return QDX_ReadLongField(stream, m_Ref);
  if (index == 1) return QDX_ReadValue(stream, m_String);
  return false;
}
