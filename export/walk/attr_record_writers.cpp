/*
 * Turns texts and numbers into references of the strings map and writes them as long values. The
 * constructors do all lookups and string additions; WriteField afterwards only picks a finished
 * value by its index. Each bundle processor builds its record inside Process, so its texts enter
 * the map at that moment and not when the processor is made. UIDs and names come from shared maps,
 * so an object must be entered there before a record that refers to it is constructed.
 */
#include "export/walk/attr_record_writers.h"

#include <initializer_list>

#include "container/number_format.h"
#include "export/walk/object_maps.h"
#include "export/walk/qdx_document_info.h"
#include "export/walk/typed_stream_cast.h"

namespace {

std::uint32_t Ref(QDX_DocumentInfo& context, const char16_t* text) {
  return context.GetStringsMap()->AddString(text);
}

// "%d" of the 32 bits read as signed.
std::uint32_t NumberRef(QDX_DocumentInfo& context, std::uint32_t number) {
  // The buffer's size is passed along and must match the array. Signed reading shows in large
  // values: 0xFFFFFFFE becomes the text "-2".
  char16_t text[256];
  FormatLong(number, 256, text, false);
  return Ref(context, text);
}

// A field's place in the list is its column, so the order must agree with the prototype's columns.
// An index past the end writes nothing.
void WriteOneOf(std::uint32_t index, QDX_OutStream* stream, std::initializer_list<std::uint32_t> fields) {
  if (index >= fields.size()) return;
  // The cast keeps the 32 bits: a missing reference, 0xFFFFFFFF, is written as -1.
  QDX_WalkWriteValue(stream, static_cast<std::int32_t>(fields.begin()[index]));
}

// The UID that the number space's map holds under the number, if any.
const std::uint32_t* ObjectUID(std::uint32_t objectFolderID, QDX_NumberSpace space = QDX_NumberSpace::kObjects) {
  // The same number can stand in both maps for different objects, so the space must be chosen
  // before the lookup.
  const auto& uids = space == QDX_NumberSpace::kPool ? s_PoolUIDs : s_ObjectUIDs;
  const auto it = uids.find(objectFolderID);
  // The result points into the map; callers read it at once and do not keep it.
  return it == uids.end() ? nullptr : &it->second;
}

}  // namespace

QDX_Attr_Out::QDX_Attr_Out(QDX_DocumentInfo& context, const char16_t* name, const char16_t* value) {
  m_NameRef = Ref(context, name);
  m_ValueRef = Ref(context, value);
}

QDX_Attr_Out::QDX_Attr_Out(QDX_DocumentInfo& context, const char16_t* name, std::uint32_t valueRef) {
  m_NameRef = Ref(context, name);
  m_ValueRef = valueRef;
}

// Takes the columns from QDX_Attr_Rec, so record and writer cannot drift apart in their names.
void QDX_Attr_Out::EnumerateFields(QDX_FieldReceiver& receiver) const { QDX_Attr_Rec().EnumerateFields(receiver); }

void QDX_Attr_Out::WriteField(std::uint32_t index, QDX_OutStream* stream) const {
  WriteOneOf(index, stream, {m_NameRef, m_ValueRef});
}

QDX_Attr_OutSpecialChar::QDX_Attr_OutSpecialChar(QDX_DocumentInfo& context, const char16_t* name,
                                                 const char16_t* data) {
  m_NameRef = Ref(context, name);
  // Null data adds nothing to the strings map.
  m_DataRef = data ? Ref(context, data) : kQDX_None;
}

void QDX_Attr_OutSpecialChar::EnumerateFields(QDX_FieldReceiver& receiver) const {
  QDX_AddLongField(receiver, "m_NameRef", 0);
  if (m_DataRef != kQDX_None) QDX_AddLongField(receiver, "m_DataRef", 1);
}

// Answers index 1 even without data and then writes -1, so a bundle whose prototype has the data
// column still gets a value there.
void QDX_Attr_OutSpecialChar::WriteField(std::uint32_t index, QDX_OutStream* stream) const {
  WriteOneOf(index, stream, {m_NameRef, m_DataRef});
}

QDX_Attr_OutTextVariables::QDX_Attr_OutTextVariables(QDX_DocumentInfo& context, const char16_t* uid,
                                                     const char16_t* value) {
  m_UIDRef = Ref(context, uid);
  m_ValueRef = Ref(context, value);
}

void QDX_Attr_OutTextVariables::WriteField(std::uint32_t index, QDX_OutStream* stream) const {
  WriteOneOf(index, stream, {m_UIDRef, m_ValueRef});
}

QDX_Attr_OutConditionalText::QDX_Attr_OutConditionalText(QDX_DocumentInfo& context, const char16_t* uid,
                                                         const char16_t* value) {
  m_UIDRef = Ref(context, uid);
  m_ValueRef = Ref(context, value);
}

void QDX_Attr_OutConditionalText::WriteField(std::uint32_t index, QDX_OutStream* stream) const {
  WriteOneOf(index, stream, {m_UIDRef, m_ValueRef});
}

QDX_Attr_OutObject::QDX_Attr_OutObject(QDX_DocumentInfo& context, std::uint32_t objectFolderID, bool isStoryRef,
                                       QDX_NumberSpace space) {
  m_ObjectFolderID = objectFolderID;
  m_ObjectTypeRef = context.LiteralRef(isStoryRef ? u"StoriesSet/" : u"point");
  // The UID is stored as a reference to its decimal text, not as the number: UID 312 gives the
  // reference of "312". With no entry in the map the field keeps its initial value.
  if (const std::uint32_t* uid = ObjectUID(objectFolderID, space)) m_ObjectUID = NumberRef(context, *uid);
}

void QDX_Attr_OutObject::WriteField(std::uint32_t index, QDX_OutStream* stream) const {
  // Mixed contents: the first value is the object number itself, the other two are references.
  WriteOneOf(index, stream, {m_ObjectFolderID, m_ObjectTypeRef, m_ObjectUID});
}

QDX_Attr_OutXRef::QDX_Attr_OutXRef(QDX_DocumentInfo& context, std::uint32_t objectFolderID, std::uint32_t refType,
                                   const char16_t* name, std::uint32_t number) {
  m_ObjectFolderID = objectFolderID;
  // Types 0 and 3 share "point" here and part only in the object type below.
  switch (refType) {
    case 0:
    case 3:
      m_RefTypeRef = context.LiteralRef(u"point");
      break;
    case 1:
      m_RefTypeRef = context.LiteralRef(u"start");
      break;
    case 2:
      m_RefTypeRef = context.LiteralRef(u"end");
      break;
    default:
      break;
  }
  // The object type depends on refType: type 1 with number 12 gives "start" and the text "12" and
  // ignores name; type 3 uses name and ignores number.
  if (refType == 3) {
    m_ObjectTypeRef = Ref(context, name);
  } else if (refType == 1 || refType == 2) {
    m_ObjectTypeRef = NumberRef(context, number);
  } else {
    m_ObjectTypeRef = context.LiteralRef(u"point");
  }
  // Looks only among the context's objects, as no number space is passed. The name is found in a
  // second step because s_ObjectNames is keyed by UID, not by object number; an object may thus
  // have a UID and no name.
  if (const std::uint32_t* uid = ObjectUID(objectFolderID)) {
    m_ObjectUID = NumberRef(context, *uid);
    const auto named = s_ObjectNames.find(*uid);
    if (named != s_ObjectNames.end()) m_Name = Ref(context, named->second.GetUTF16().c_str());
  }
}

void QDX_Attr_OutXRef::EnumerateFields(QDX_FieldReceiver& receiver) const {
  QDX_AddLongField(receiver, "m_ObjectFolderID", 0);
  QDX_AddLongField(receiver, "m_ObjectTypeRef", 1);
  QDX_AddLongField(receiver, "m_RefTypeRef", 2);
  QDX_AddLongField(receiver, "m_ObjectUID", 3);
  QDX_AddLongField(receiver, "m_ObjectName", 4);
}

void QDX_Attr_OutXRef::WriteField(std::uint32_t index, QDX_OutStream* stream) const {
  // The object type comes before the reference type here, though the constructor sets them the
  // other way round: this list follows the columns, the constructor the order in which texts enter
  // the strings map.
  WriteOneOf(index, stream, {m_ObjectFolderID, m_ObjectTypeRef, m_RefTypeRef, m_ObjectUID, m_Name});
}

void QDX_AttrsBundleProcessorSpecialChar::Process(QDX_OutBundle& bundle) {
  // The record is a temporary that lives until WriteRecord returns.
  bundle.WriteRecord(QDX_Attr_OutSpecialChar(m_DocInfo, m_Name, m_Data));
}

void QDX_AttrsBundleProcessorTextVariables::Process(QDX_OutBundle& bundle) {
  bundle.WriteRecord(QDX_Attr_OutTextVariables(m_DocInfo, m_UID, m_Value));
}

void QDX_AttrsBundleProcessorObject::Process(QDX_OutBundle& bundle) {
  bundle.WriteRecord(QDX_Attr_OutObject(m_DocInfo, m_ObjectFolderID, m_IsStoryRef, m_Space));
}

void QDX_AttrsBundleProcessorXRef::Process(QDX_OutBundle& bundle) {
  // Name and number are both handed on; the record's refType decides which of them is used.
  bundle.WriteRecord(QDX_Attr_OutXRef(m_DocInfo, m_ObjectFolderID, m_RefType, m_Name, m_Number));
}
