/*
 * Describes the columns of the bundle record types and, for attributes and numbered strings,
 * writes their values. EnumerateFields and WriteField must agree on index and element type,
 * because QDX_WriteValue throws when the stream holds another type.
 */
#include "container/qdx_records.h"

void QDX_Attr_Rec::EnumerateFields(QDX_FieldReceiver& receiver) const {
  QDX_AddLongField(receiver, "m_NameRef", 0);
  QDX_AddLongField(receiver, "m_ValueRef", 1);
}

void QDX_NumberedString::EnumerateFields(QDX_FieldReceiver& receiver) const {
  QDX_AddLongField(receiver, "m_Ref", 0);
  receiver.AddField(typeid(std::u16string), "m_String", 1);
}

void QDX_SpecialChar_Rec::EnumerateFields(QDX_FieldReceiver& receiver) const {
  QDX_AddLongField(receiver, "m_NameRef", 0);
  QDX_AddLongField(receiver, "m_DataRef", 1);
}

void QDX_PlaceHolder_Rec::EnumerateFields(QDX_FieldReceiver& receiver) const {
  QDX_AddLongField(receiver, "m_ObjectFolderID", 0);
  QDX_AddLongField(receiver, "m_ObjectTypeRef", 1);
  QDX_AddLongField(receiver, "m_ObjectUID", 2);
}

void QDX_RefPoint_Rec::EnumerateFields(QDX_FieldReceiver& receiver) const {
  QDX_AddLongField(receiver, "m_ObjectFolderID", 0);
  QDX_AddLongField(receiver, "m_ObjectTypeRef", 1);
  QDX_AddLongField(receiver, "m_RefTypeRef", 2);
  QDX_AddLongField(receiver, "m_ObjectUID", 3);
  // A u32 in CF_RefPoint, so a long column like the rest, not a text column.
  QDX_AddLongField(receiver, "m_Name", 4);
}

void QDX_TextVariables_Rec::EnumerateFields(QDX_FieldReceiver& receiver) const {
  QDX_AddLongField(receiver, "m_UIDRef", 0);
  QDX_AddLongField(receiver, "m_ValueRef", 1);
}

void QDX_ConditionalText_Rec::EnumerateFields(QDX_FieldReceiver& receiver) const {
  QDX_AddLongField(receiver, "m_UIDRef", 0);
  QDX_AddLongField(receiver, "m_ValueRef", 1);
}

// The index test comes first, so an index past 1 returns without touching the stream. The cast
// picks the int32_t stream that QDX_AddLongField declares and keeps the bits: kQDX_None,
// 0xFFFFFFFF, goes out as -1.
void QDX_WriteTwoFields(std::uint32_t index, QDX_OutStream* stream, std::uint32_t first, std::uint32_t second) {
  if (index > 1) return;
  QDX_WriteValue(stream, static_cast<std::int32_t>(index == 0 ? first : second));
}

void QDX_Attr_Rec_Out::WriteField(std::uint32_t index, QDX_OutStream* stream) const {
  QDX_WriteTwoFields(index, stream, m_NameRef, m_ValueRef);
}

// The columns differ in type, so QDX_WriteTwoFields cannot serve here; index 2 fails both tests
// and writes nothing.
void QDX_NumberedString_Out::WriteField(std::uint32_t index, QDX_OutStream* stream) const {
  if (index == 0) QDX_WriteValue(stream, static_cast<std::int32_t>(m_Ref));
  if (index == 1) QDX_WriteValue(stream, m_String);
}
