#pragma once
// The reader's records: the record types of container/qdx_records.h that
// fill themselves from one value per column. Every u32 field is read from a
// "long" column; ClearFields sets each to none (0xFFFFFFFF) and empties the
// string, so a missing or short column never keeps an earlier value.
// A record of u32 fields alone lists them (LongFields), the one list its
// ReadField reads by as well.
#include <cstdint>

#include "container/little_endian.h"
#include "container/qdx_records.h"
#include "import/reader/cf_ole_in_stream.h"
#include "import/reader/qdx_in_nodes.h"

// Reads one "long" value into field through a typed read.
bool QDX_ReadLongValue(QDX_InStream* stream, std::uint32_t& field);

// Reads one "long" value into field, `held` being stream->HeldLongs() (a
// caller reading many values from one column asks for it once). Most
// values lie in their column's read-ahead: taken inline, without the calls
// of a typed read.
inline bool QDX_ReadLongField(QDX_InStream* stream, CF_OLEInStream* held, std::uint32_t& field) {
  if (held) {
    unsigned char bytes[4];
    if (held->ReadHeld(bytes, 4)) {
      field = GetU32(bytes);
      return true;
    }
  }
  return QDX_ReadLongValue(stream, field);
}

inline bool QDX_ReadLongField(QDX_InStream* stream, std::uint32_t& field) {
  return QDX_ReadLongField(stream, stream ? stream->HeldLongs() : nullptr, field);
}

class QDX_Attr_Rec_In : public QDX_Attr_Rec, public QDX_InRecord {
 public:
  void ClearFields() override { m_NameRef = m_ValueRef = kQDX_None; }
  bool ReadField(std::uint32_t index, QDX_InStream* stream) override;
  bool LongFields(QDX_LongFields& fields) override;
};

// An attribute as the import's processors read it; fields as QDX_Attr_Rec.
class QDX_Attr_In : public CF_Attr, public QDX_InRecord {
 public:
  QDX_Attr_In() : CF_Attr{kQDX_None, kQDX_None} {}
  void EnumerateFields(QDX_FieldReceiver& receiver) const override;
  void ClearFields() override { m_NameRef = m_ValueRef = kQDX_None; }
  bool ReadField(std::uint32_t index, QDX_InStream* stream) override;
  bool LongFields(QDX_LongFields& fields) override;
};

class QDX_SpecialChar_Rec_In : public QDX_SpecialChar_Rec, public QDX_InRecord {
 public:
  void ClearFields() override { m_NameRef = m_DataRef = kQDX_None; }
  bool ReadField(std::uint32_t index, QDX_InStream* stream) override;
  bool LongFields(QDX_LongFields& fields) override;
};
class QDX_Attr_InSpecialChar : public QDX_SpecialChar_Rec_In {};

class QDX_TextVariables_Rec_In : public QDX_TextVariables_Rec, public QDX_InRecord {
 public:
  void ClearFields() override { m_UIDRef = m_ValueRef = kQDX_None; }
  bool ReadField(std::uint32_t index, QDX_InStream* stream) override;
  bool LongFields(QDX_LongFields& fields) override;
};
class QDX_Attr_InTextVariables : public QDX_TextVariables_Rec_In {};

class QDX_ConditionalText_Rec_In : public QDX_ConditionalText_Rec, public QDX_InRecord {
 public:
  void ClearFields() override { m_UIDRef = m_ValueRef = kQDX_None; }
  bool ReadField(std::uint32_t index, QDX_InStream* stream) override;
  bool LongFields(QDX_LongFields& fields) override;
};
class QDX_Attr_InConditionalText : public QDX_ConditionalText_Rec_In {};

class QDX_PlaceHolder_Rec_In : public QDX_PlaceHolder_Rec, public QDX_InRecord {
 public:
  void ClearFields() override { m_ObjectFolderID = m_ObjectTypeRef = m_ObjectUID = kQDX_None; }
  bool ReadField(std::uint32_t index, QDX_InStream* stream) override;
  bool LongFields(QDX_LongFields& fields) override;
};

// Lists its fifth field as "m_ObjectName"; the import opens the bundle with
// a QDX_RefPoint_Rec prototype, whose fifth column is "m_Name".
class QDX_Attr_InXRef : public QDX_RefPoint_Rec, public QDX_InRecord {
 public:
  void EnumerateFields(QDX_FieldReceiver& receiver) const override;
  void ClearFields() override {
    m_ObjectFolderID = m_ObjectTypeRef = m_RefTypeRef = m_ObjectUID = m_Name = kQDX_None;
  }
  bool ReadField(std::uint32_t index, QDX_InStream* stream) override;
  bool LongFields(QDX_LongFields& fields) override;
};

class QDX_NumberedString_In : public QDX_NumberedString, public QDX_InRecord {
 public:
  void ClearFields() override {
    m_Ref = kQDX_None;
    m_String.clear();
  }
  bool ReadField(std::uint32_t index, QDX_InStream* stream) override;
};
