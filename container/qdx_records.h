#pragma once
// The record types of the container's bundles: plain field structures, the
// record classes that list their columns (index, name, element type), and
// the writable records of "Attrs{}" and "StringsMap{}". Every u32 field is
// stored bit for bit as a 32-bit "long" column (type code 6); 0xFFFFFFFF is
// "none". Column names come from the prototype only.
#include <cstdint>
#include <string>

#include "container/qdx_fields.h"
#include "container/qdx_out_nodes.h"

constexpr std::uint32_t kQDX_None = 0xFFFFFFFFu;

struct CF_Attr {
  std::uint32_t m_NameRef;
  std::uint32_t m_ValueRef;
};
struct CF_ReferredString {
  std::uint32_t m_Ref;
  std::u16string m_String;
};
struct CF_SpecialChar {
  std::uint32_t m_NameRef;
  std::uint32_t m_DataRef;
};
struct CF_PlaceHolder {
  std::uint32_t m_ObjectFolderID;
  std::uint32_t m_ObjectTypeRef;
  std::uint32_t m_ObjectUID;
};
struct CF_RefPoint {
  std::uint32_t m_ObjectFolderID;
  std::uint32_t m_ObjectTypeRef;
  std::uint32_t m_RefTypeRef;
  std::uint32_t m_ObjectUID;
  std::uint32_t m_Name;
};
struct CF_TextVariables {
  std::uint32_t m_UIDRef;
  std::uint32_t m_ValueRef;
};
struct CF_ConditionalText {
  std::uint32_t m_UIDRef;
  std::uint32_t m_ValueRef;
};

// Reports one u32 field as a "long" column.
inline void QDX_AddLongField(QDX_FieldReceiver& receiver, const char* name, std::uint32_t index) {
  receiver.AddField(typeid(std::int32_t), name, index);
}

// The user fills both fields (a prototype's are never read).
class QDX_Attr_Rec : public CF_Attr, public virtual QDX_FieldsEnumerator {
 public:
  QDX_Attr_Rec() : CF_Attr{kQDX_None, kQDX_None} {}
  void EnumerateFields(QDX_FieldReceiver& receiver) const override;
};

class QDX_NumberedString : public CF_ReferredString, public virtual QDX_FieldsEnumerator {
 public:
  QDX_NumberedString() : CF_ReferredString{kQDX_None, {}} {}
  QDX_NumberedString(std::uint32_t ref, const std::u16string& text) : CF_ReferredString{ref, text} {}
  void EnumerateFields(QDX_FieldReceiver& receiver) const override;
};

class QDX_SpecialChar_Rec : public CF_SpecialChar, public virtual QDX_FieldsEnumerator {
 public:
  QDX_SpecialChar_Rec() : CF_SpecialChar{kQDX_None, kQDX_None} {}
  void EnumerateFields(QDX_FieldReceiver& receiver) const override;
};

class QDX_PlaceHolder_Rec : public CF_PlaceHolder, public virtual QDX_FieldsEnumerator {
 public:
  QDX_PlaceHolder_Rec() : CF_PlaceHolder{0, kQDX_None, kQDX_None} {}
  void EnumerateFields(QDX_FieldReceiver& receiver) const override;
};

class QDX_RefPoint_Rec : public CF_RefPoint, public virtual QDX_FieldsEnumerator {
 public:
  QDX_RefPoint_Rec() : CF_RefPoint{0, kQDX_None, kQDX_None, kQDX_None, kQDX_None} {}
  void EnumerateFields(QDX_FieldReceiver& receiver) const override;
};

class QDX_TextVariables_Rec : public CF_TextVariables, public virtual QDX_FieldsEnumerator {
 public:
  QDX_TextVariables_Rec() : CF_TextVariables{kQDX_None, kQDX_None} {}
  void EnumerateFields(QDX_FieldReceiver& receiver) const override;
};

class QDX_ConditionalText_Rec : public CF_ConditionalText, public virtual QDX_FieldsEnumerator {
 public:
  QDX_ConditionalText_Rec() : CF_ConditionalText{kQDX_None, kQDX_None} {}
  void EnumerateFields(QDX_FieldReceiver& receiver) const override;
};

// One attribute of "Attrs{}"; the two-field writer is shared with the
// attribute records of the walk.
class QDX_Attr_Rec_Out : public QDX_Attr_Rec, public QDX_OutRecord {
 public:
  QDX_Attr_Rec_Out() = default;
  QDX_Attr_Rec_Out(std::uint32_t nameRef, std::uint32_t valueRef) {
    m_NameRef = nameRef;
    m_ValueRef = valueRef;
  }
  void WriteField(std::uint32_t index, QDX_OutStream* stream) const override;
};

// Writes field 0 or 1 of a two-field u32 record; other indexes write nothing.
void QDX_WriteTwoFields(std::uint32_t index, QDX_OutStream* stream, std::uint32_t first, std::uint32_t second);

// One entry of "StringsMap{}".
class QDX_NumberedString_Out : public QDX_NumberedString, public QDX_OutRecord {
 public:
  QDX_NumberedString_Out(std::uint32_t ref, const std::u16string& text) : QDX_NumberedString(ref, text) {}
  void WriteField(std::uint32_t index, QDX_OutStream* stream) const override;
};
