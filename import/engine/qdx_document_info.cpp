/*
 * Implements the import context and the helpers that work on it or on its texts. The context
 * starts with defaults that the book attributes and private data later replace. Saving and
 * restoring condition states share m_ListStates, which holds one document's states at a time, so
 * reading the reference copy has to set the current list aside. The number, code point and
 * attribute name helpers at the end keep no state, apart from the name memo in the context.
 */
#include "import/engine/qdx_document_info.h"

#include <charconv>
#include <limits>

#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/core/utils_boss.h"
#include "host/objects/conditional_text.h"
#include "host/objects/text_variables.h"
#include "host/text/compose_scanner.h"
#include "host/text/strands.h"
#include "host/text/text_model.h"
#include "host/ui/progress_bar.h"
#include "import/engine/private_data_reader.h"
#include "import/engine/qdx_import_processors.h"

QDX_DocumentInfo::QDX_DocumentInfo(IDocumentObject* documentObject, QDX_InFolder* objectsPool,
                                   QDX_StringsMap* stringsMap, std::uint32_t version)
    : m_Settings(kImportPluginID),
      m_DocumentObject(documentObject),
      m_ObjectsPool(objectsPool),
      m_StringsMap(stringsMap),
      m_Version(version),
      m_Processors(&QDX_ImportProcessors::None()) {
  // A default that the source_data_type attribute may replace later. Without a strings map the
  // reference stays kQDX_None.
  if (m_StringsMap) m_SourceKindRef = m_StringsMap->AddString(u"InDesign 1.5");
}

QDX_DocumentInfo::~QDX_DocumentInfo() {
  if (m_LogFile) std::fclose(m_LogFile);
}

void QDX_DocumentInfo::SetProcessors(QDX_ImportProcessors* processors) {
  // Null selects the shared empty set, which keeps the dereference in Processors valid.
  m_Processors = processors ? processors : &QDX_ImportProcessors::None();
}

bool QDX_DocumentInfo::Cancelled() const { return m_Progress && m_Progress->WasCancelled(kTrue); }

// The context is itself the fields object, through its base class, and is passed on as such.
// Without a strings map nothing is read from the stream.
void ReadPrivateData(QDX_DocumentInfo& context, InStream& stream) {
  if (!context.GetStringsMap()) return;
  ReadPrivateData(context, *context.GetStringsMap(), context.Version(), context.m_ExporterBuild, stream);
}

void SaveListStates(QDX_DocumentInfo& context, IDataBase* db) {
  // Cleared before the early returns, so a failed save leaves an empty list, and restoring from it
  // changes nothing.
  context.m_ListStates.clear();
  InterfacePtr<IConditionalTextUtils> utils = UtilsBoss::Query<IConditionalTextUtils>();
  if (!utils || !db) return;
  const K2Vector<UID>* conditions = utils->GetConditions(db);
  if (!conditions) return;
  context.m_ListStates.reserve(conditions->size());
  for (UID condition : *conditions) context.m_ListStates.push_back(utils->GetState(UIDRef(db, condition)));
}

void RestoreListStates(QDX_DocumentInfo& context, IDataBase* db) {
  InterfacePtr<IConditionalTextUtils> utils = UtilsBoss::Query<IConditionalTextUtils>();
  if (!utils || !db) return;
  const K2Vector<UID>* conditions = utils->GetConditions(db);
  if (!conditions) return;
  // Copied first: a state change is an edit, which may renew the list.
  const K2Vector<UID> list = *conditions;
  // States are matched by position, not by UID. With three states saved and four conditions now in
  // the list, the fourth keeps its current state.
  for (std::size_t i = 0; i < list.size() && i < context.m_ListStates.size(); ++i) {
    utils->SetState(UIDRef(db, list[i]), context.m_ListStates[i]);
  }
}

namespace {

// Steps the iterator once from the given position and returns what that appends; empty when the
// model has no scanner.
std::u16string TextAt(ITextModel* model, TextIndex at) {
  InterfacePtr<IComposeScanner> scanner(model, kIID_ComposeScanner);
  if (!scanner) return {};
  TextIterator chunk;
  scanner->QueryDataAt(&chunk, at, nullptr, nullptr);
  WideString text;
  chunk.AppendToStringAndIncrement(&text, 1);
  return text.GetUTF16();
}

}  // namespace

void CollectVariableInstances(QDX_DocumentInfo& context, IDocument* referenceCopy) {
  if (!referenceCopy) return;
  IDataBase* db = GetDataBase(referenceCopy);
  InterfacePtr<IDocumentObject> docObject(GetUIDRef(referenceCopy), kIID_DocumentObject);
  if (!db || !docObject) return;
  // The reference copy's own states, kept apart from the new document's.
  const std::vector<std::int16_t> saved = std::move(context.m_ListStates);
  // Uses the same field as for the new document, so that RestoreListStates can serve the reference
  // copy below.
  SaveListStates(context, db);
  InterfacePtr<IConditionalTextUtils> utils = UtilsBoss::Query<IConditionalTextUtils>();
  if (utils) utils->ShowHiddenConditionalText(docObject.get(), 1);

  std::vector<QDX_VariableInstance> found;
  InterfacePtr<IStoryList> stories(referenceCopy, kIID_StoryList);
  // A missing story list counts as no stories, so the states are still put back at the end.
  const std::int32_t count = stories ? stories->GetStoryCount() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    InterfacePtr<ITextModel> model(stories->GetNthStoryUIDRef(i), kIID_TextModel);
    if (!model) continue;
    auto owned = InterfacePtr<IStrand>::Adopt(model->QueryStrand(kClass_OwnedItemStrand, kIID_Strand));
    if (!owned) continue;
    K2Vector<OwnedItemData> items;
    owned->CollectOwnedItems(0, model->GetTotalLength(), &items);
    for (const OwnedItemData& item : items) {
      if (item.fClassID != kClass_TextVariableInstance) continue;
      InterfacePtr<IVariableInstanceText> instance(UIDRef(db, item.fUID), kIID_VariableInstanceText);
      if (!instance) continue;
      InterfacePtr<IVariableInstanceName> name(UIDRef(db, item.fUID), kIID_VariableInstanceName);
      QDX_VariableInstance entry;
      entry.m_Text = std::make_shared<std::u16string>(TextAt(model.get(), item.fAt));
      // An instance without a name interface is still recorded, with an empty name.
      if (name) entry.m_Name = name->GetVariableName().GetUTF16();
      found.push_back(std::move(entry));
    }
  }
  context.m_VariableInstances = std::move(found);
  // This must precede the next line: the field still holds the reference copy's states here, and
  // the new document's would be applied to the wrong conditions.
  RestoreListStates(context, db);
  context.m_ListStates = saved;
}

// Reads the leading number and ignores what follows: "0x1F" gives 31, "-12abc" gives -12 and "abc"
// gives 0.
std::int32_t ParseNumber(const char16_t* text) {
  if (!text || !*text) return 0;
  std::string bytes;
  for (std::size_t i = 0; i < 255 && text[i]; ++i) bytes.push_back(static_cast<char>(text[i] & 0xFF));
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  // Only a lowercase x counts. "0X1F" is read as decimal and gives 0, as does a bare "0x".
  if (bytes.size() > 2 && bytes[0] == '0' && bytes[1] == 'x') {
    const char* p = begin + 2;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(p, end, value, 16);
    // With no hexadecimal digit after the prefix, the decimal reading below takes the leading 0.
    if (stop != p) {
      // Held to 32 bits and then taken as bits, so "0xFFFFFFFF" and "0x1FFFFFFFF" both give -1.
      if (error == std::errc::result_out_of_range || value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
  }
  const char* p = begin;
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')) ++p;
  bool negative = false;
  // The sign is taken by hand because from_chars accepts no plus, and no minus for an unsigned
  // value. A second sign, as in "--5", leaves no digits and gives 0.
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint64_t value = 0;
  const auto [stop, error] = std::from_chars(p, end, value, 10);
  if (stop == p) return 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
  // The error is tested as well because from_chars leaves value at 0 when the number overflows 64
  // bits. The negative side reaches one further: "-2147483648" passes, while "2147483648" is held
  // to 2147483647.
  if (error == std::errc::result_out_of_range || value > kMax + (negative ? 1 : 0)) {
    return negative ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
  }
  // Negated in 64 bits, where 2147483648 still fits.
  const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(signedValue);
}

std::int32_t RemoveCodePoint(std::u16string& text, char32_t codePoint) {
  std::u16string unit;
  if (codePoint >= 0x10000 && codePoint <= 0x10FFFF) {
    // Splits the code point into its surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and
    // 0xDE00.
    const char32_t v = codePoint - 0x10000;
    unit = {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
  } else if (codePoint < 0x10000) {
    unit = {static_cast<char16_t>(codePoint)};
  } else {
    // Beyond the Unicode range there is nothing to look for, and the text stays unchanged.
    return 0;
  }
  std::int32_t removed = 0;
  std::u16string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Near the end compare sees a shorter remainder, which never equals a full pair, so a lone
    // high surrogate is kept.
    if (text.compare(i, unit.size(), unit) == 0) {
      ++removed;
      i += unit.size();
    } else {
      kept.push_back(text[i++]);
    }
  }
  text = std::move(kept);
  return removed;
}

ParagraphAttrName ParagraphAttrNameOf(QDX_DocumentInfo& context, std::uint32_t ref) {
  QDX_StringsMap* strings = context.GetStringsMap();
  if (!strings) return ParagraphAttrName::kNone;
  // References 64 apart share a slot: 5 and 69 replace each other, which costs a new lookup but
  // gives no wrong answer, since the stored reference is compared.
  QDX_DocumentInfo::NameKindMemo::Entry& e = context.m_ParagraphNames.At(ref);
  // The kind is tested too, because an unused entry holds kQDX_None as its reference and would
  // otherwise match a query for it.
  if (e.ref == ref && e.kind != 0) return static_cast<ParagraphAttrName>(e.kind);
  const char16_t* name = strings->GetString(ref);
  if (!name) return ParagraphAttrName::kNone;
  const std::u16string_view n(name);
  const ParagraphAttrName kind = n == u"uniqID"          ? ParagraphAttrName::kUniqueID
                                 : n == u"sectional_pos" ? ParagraphAttrName::kPage
                                                         : ParagraphAttrName::kOther;
  e.ref = ref;
  e.kind = static_cast<std::uint8_t>(kind);
  return kind;
}
