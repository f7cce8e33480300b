#pragma once
// The writable records of the walk's bundles ("Attrs{}" and the run
// bundles) and the bundle processors that write the one record of a run
// bundle. A writer takes texts, turns each into a reference of the book's
// strings map (in the order of its constructor's arguments) and writes its
// fields as "long" elements. Columns always come from the prototype handed
// to ProcessBundle, never from the record written, so the field lists that
// QDX_Attr_OutSpecialChar and QDX_Attr_OutXRef report themselves do not
// reach the file ("!1:RefPoints{}" keeps its column "m_Name").
//
// Texts are zero-terminated UTF-16; a null text gives no reference
// (0xFFFFFFFF). Streams that are not QDX_Out<long> throw FilterException.
#include <cstdint>

#include "container/qdx_out_nodes.h"
#include "container/qdx_records.h"

class QDX_DocumentInfo;

// One attribute: (name, value). The default one is the prototype of
// "Attrs{}" (columns "m_NameRef", "m_ValueRef"); its fields are none.
class QDX_Attr_Out : public QDX_OutRecord, public CF_Attr {
 public:
  QDX_Attr_Out() : CF_Attr{kQDX_None, kQDX_None} {}
  QDX_Attr_Out(QDX_DocumentInfo& context, const char16_t* name, const char16_t* value);
  // valueRef: a reference the caller already holds.
  QDX_Attr_Out(QDX_DocumentInfo& context, const char16_t* name, std::uint32_t valueRef);
  // Both references already held.
  QDX_Attr_Out(std::uint32_t nameRef, std::uint32_t valueRef) : CF_Attr{nameRef, valueRef} {}
  void EnumerateFields(QDX_FieldReceiver& receiver) const override;
  void WriteField(std::uint32_t index, QDX_OutStream* stream) const override;
};

// The record of "!1:SpecialChars{}": (name, data or none).
class QDX_Attr_OutSpecialChar : public QDX_OutRecord, public QDX_SpecialChar_Rec {
 public:
  QDX_Attr_OutSpecialChar(QDX_DocumentInfo& context, const char16_t* name, const char16_t* data);
  // "m_DataRef" only when there is data.
  void EnumerateFields(QDX_FieldReceiver& receiver) const override;
  void WriteField(std::uint32_t index, QDX_OutStream* stream) const override;
};

// The record of "!1:TextVariables{}": (UID text, value).
class QDX_Attr_OutTextVariables : public QDX_OutRecord, public QDX_TextVariables_Rec {
 public:
  QDX_Attr_OutTextVariables(QDX_DocumentInfo& context, const char16_t* uid, const char16_t* value);
  void WriteField(std::uint32_t index, QDX_OutStream* stream) const override;
};

// The record of "!1:ConditionalText{}": (UID text, condition name).
class QDX_Attr_OutConditionalText : public QDX_OutRecord, public QDX_ConditionalText_Rec {
 public:
  QDX_Attr_OutConditionalText(QDX_DocumentInfo& context, const char16_t* uid, const char16_t* value);
  void WriteField(std::uint32_t index, QDX_OutStream* stream) const override;
};

// Which counter an object number comes from, and so which map holds its UID:
// the context's object counter (s_ObjectUIDs) or "ObjectsPool/" (s_PoolUIDs).
enum class QDX_NumberSpace { kObjects, kPool };

// The record of "!1:PlaceHolders{}": (object number, "StoriesSet/" for an
// object written as stories, else "point", the UID text of the object that
// the number space's map holds under the number, else none).
class QDX_Attr_OutObject : public QDX_OutRecord, public QDX_PlaceHolder_Rec {
 public:
  QDX_Attr_OutObject(QDX_DocumentInfo& context, std::uint32_t objectFolderID, bool isStoryRef,
                     QDX_NumberSpace space = QDX_NumberSpace::kObjects);
  void WriteField(std::uint32_t index, QDX_OutStream* stream) const override;
};

// The record of "!1:RefPoints{}". refType 0 and 3 are a point (3: a named
// one, the name as object type), 1 the start and 2 the end of a range
// (the number as object type); UID and name from s_ObjectUIDs and
// s_ObjectNames. Any other refType leaves the reference type none and the
// object type "point".
class QDX_Attr_OutXRef : public QDX_RefPoint_Rec, public QDX_OutRecord {
 public:
  QDX_Attr_OutXRef(QDX_DocumentInfo& context, std::uint32_t objectFolderID, std::uint32_t refType,
                   const char16_t* name, std::uint32_t number);
  // The fifth field is reported as "m_ObjectName".
  void EnumerateFields(QDX_FieldReceiver& receiver) const override;
  void WriteField(std::uint32_t index, QDX_OutStream* stream) const override;
};

// Bundle processors: each writes exactly one record of its writer. They
// borrow the texts, which must outlive Process.
class QDX_AttrsBundleProcessorSpecialChar final : public QDX_OutBundleProcessor {
 public:
  QDX_AttrsBundleProcessorSpecialChar(QDX_DocumentInfo& context, const char16_t* name, const char16_t* data)
      : m_DocInfo(context), m_Name(name), m_Data(data) {}
  void Process(QDX_OutBundle& bundle) override;

  QDX_DocumentInfo& m_DocInfo;
  const char16_t* m_Name;
  const char16_t* m_Data;  // may be null
};

class QDX_AttrsBundleProcessorTextVariables final : public QDX_OutBundleProcessor {
 public:
  QDX_AttrsBundleProcessorTextVariables(QDX_DocumentInfo& context, const char16_t* uid, const char16_t* value)
      : m_DocInfo(context), m_UID(uid), m_Value(value) {}
  void Process(QDX_OutBundle& bundle) override;

  QDX_DocumentInfo& m_DocInfo;
  const char16_t* m_UID;
  const char16_t* m_Value;
};

class QDX_AttrsBundleProcessorObject final : public QDX_OutBundleProcessor {
 public:
  QDX_AttrsBundleProcessorObject(QDX_DocumentInfo& context, std::uint32_t objectFolderID, bool isStoryRef,
                                 QDX_NumberSpace space = QDX_NumberSpace::kObjects)
      : m_DocInfo(context), m_ObjectFolderID(objectFolderID), m_IsStoryRef(isStoryRef), m_Space(space) {}
  void Process(QDX_OutBundle& bundle) override;

  QDX_DocumentInfo& m_DocInfo;
  std::uint32_t m_ObjectFolderID;
  bool m_IsStoryRef;
  QDX_NumberSpace m_Space;
};

class QDX_AttrsBundleProcessorXRef final : public QDX_OutBundleProcessor {
 public:
  QDX_AttrsBundleProcessorXRef(QDX_DocumentInfo& context, std::uint32_t objectFolderID, std::uint32_t refType,
                               const char16_t* name, std::uint32_t number)
      : m_DocInfo(context), m_ObjectFolderID(objectFolderID), m_RefType(refType), m_Name(name), m_Number(number) {}
  void Process(QDX_OutBundle& bundle) override;

  QDX_DocumentInfo& m_DocInfo;
  std::uint32_t m_ObjectFolderID;
  std::uint32_t m_RefType;
  const char16_t* m_Name;
  std::uint32_t m_Number;
};
