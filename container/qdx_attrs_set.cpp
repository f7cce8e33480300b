/*
 * Stores attributes as pairs of string references and resolves names through the parent chain.
 * SetAttribute stores the own value first, then completes or clears the name's group by coming
 * back to itself through SetAttributeIfAbsent and ReplaceAttribute. Both of these ask
 * GetAttribute, which searches with FindOwner, so inherited values count too. Enumeration uses the
 * same FindOwner to leave out overridden values. For output, the set hands itself to the folder,
 * which calls Process back with the open bundle.
 */
#include "container/qdx_attrs_set.h"

#include <set>
#include <string>

#include "container/qdx_records.h"

namespace {

const char16_t* const kDefaults[][2] = {
    {u"source_data_type", u"unknown"}, {u"field_id", u"-1"},     {u"index_id", u"-1"},
    {u"table_id", u"-1"},              {u"row_id", u"-1"},       {u"cell_id", u"-1"},
    {u"cell_width", u"-1"},            {u"listlevel", u"0"},     {u"codepage", u"0xFFFF"},
    {u"direction", u"left-to-right"},  {u"bold", u"off"},        {u"italic", u"off"},
    {u"outline", u"off"},              {u"overline", u"off"},    {u"strike", u"off"},
    {u"shadow", u"off"},               {u"hidden", u"off"},      {u"variable_name", u""},
};

struct Group {
  const char16_t* const* members;
  std::size_t size;
};
const char16_t* const kRgb[] = {u"fore_color_red", u"fore_color_green", u"fore_color_blue"};
const char16_t* const kCmyk[] = {u"fore_color_cyan", u"fore_color_magenta", u"fore_color_yellow",
                                 u"fore_color_black"};
const char16_t* const kGeometry[] = {u"sectional_pos", u"vertical_pos", u"horizontal_pos",
                                     u"width",         u"height",       u"angle"};
// Each size must match the length of its array, since InGroup and SetAttribute use it as their
// loop bound.
const Group kGroups[] = {{kRgb, 3}, {kCmyk, 4}, {kGeometry, 6}};

bool InGroup(const Group& g, const std::u16string& name) {
  for (std::size_t i = 0; i < g.size; ++i) {
    if (name == g.members[i]) return true;
  }
  return false;
}

}  // namespace

QDX_AttrsSet::QDX_AttrsSet() = default;
QDX_AttrsSet::~QDX_AttrsSet() = default;

void QDX_AttrsSet::SetDefaults(QDX_StringsMap& strings) {
  // Overwrites own values already set under these names. None of the names belongs to a group, so
  // no further attributes are added.
  for (const auto& d : kDefaults) SetAttribute(d[0], d[1], strings);
}

QDX_AttrsSet* QDX_AttrsSet::SetParent(QDX_AttrsSet* parent) {
  // The parent is not owned and must outlive every lookup made through this set.
  m_Parent = parent;
  return this;
}

QDX_AttrsSet* QDX_AttrsSet::GetParent() const { return m_Parent; }

void QDX_AttrsSet::SetAttribute(const char16_t* name, const char16_t* value, QDX_StringsMap& strings) {
  if (!name || !value) return;
  const std::uint32_t nameRef = strings.AddString(name);
  const std::uint32_t valueRef = strings.AddString(value);
  if (nameRef == kQDX_None || valueRef == kQDX_None) return;
  // Stored before the group is walked, which is what ends the recursion: the nested calls find
  // this member already set.
  m_Attrs[nameRef] = valueRef;
  const std::u16string n(name);
  for (const Group& g : kGroups) {
    if (!InGroup(g, n)) continue;
    for (std::size_t i = 0; i < g.size; ++i) {
      if (value[0] != 0) {
        // With none of the group held yet, setting width to 50 gives the other five geometry
        // members 0.
        SetAttributeIfAbsent(g.members[i], u"0", strings);
      } else {
        // An inherited non-empty value is covered by an own empty one; the ancestor itself is not
        // changed.
        ReplaceAttribute(g.members[i], u"", strings);
      }
    }
  }
  if (value[0] != 0 && n == u"hyphen_char") SetAttributeIfAbsent(u"hyphen_type", u"normal", strings);
}

void QDX_AttrsSet::SetAttributeIfAbsent(const char16_t* name, const char16_t* value, QDX_StringsMap& strings) {
  if (!GetAttribute(name, strings)) SetAttribute(name, value, strings);
}

void QDX_AttrsSet::ReplaceAttribute(const char16_t* name, const char16_t* value, QDX_StringsMap& strings) {
  const char16_t* held = GetAttribute(name, strings);
  if (held && held[0] != 0) SetAttribute(name, value, strings);
}

bool QDX_AttrsSet::EnumerateAttributes(QDX_AttrsReceiver& receiver, const QDX_StringsMap& strings,
                                       const QDX_AttrsSet* origin) const {
  if (!origin) origin = this;
  std::set<const QDX_AttrsSet*> seen;
  for (const QDX_AttrsSet* set = this; set && seen.size() < kMaxDepth && seen.insert(set).second;
       set = set->m_Parent) {
    for (const auto& [nameRef, valueRef] : set->m_Attrs) {
      // If this set has bold on and its parent bold off, FindOwner gives this set for both, so the
      // parent's entry is skipped.
      if (origin->FindOwner(nameRef) != set) continue;
      const char16_t* name = strings.GetString(nameRef);
      const char16_t* value = strings.GetString(valueRef);
      if (!name || !value) continue;
      if (!receiver.ReceiveAttribute(name, value)) return false;
    }
  }
  return true;
}

const char16_t* QDX_AttrsSet::GetAttribute(const char16_t* name, const QDX_StringsMap& strings) const {
  if (!name) return nullptr;
  const std::uint32_t nameRef = strings.FindString(name);
  if (nameRef == kQDX_None) return nullptr;
  const QDX_AttrsSet* owner = FindOwner(nameRef);
  if (!owner) return nullptr;
  // The at call finds its key, because FindOwner returns just a set that holds nameRef.
  return strings.GetString(owner->m_Attrs.at(nameRef));
}

const QDX_AttrsSet* QDX_AttrsSet::FindOwner(std::uint32_t nameRef) const {
  std::uint32_t depth = 0;
  for (const QDX_AttrsSet* set = this; set && depth < kMaxDepth; set = set->m_Parent, ++depth) {
    if (set->m_Attrs.count(nameRef)) return set;
  }
  return nullptr;
}

void QDX_AttrsSet_Out::WriteBundle(QDX_OutFolder& folder, const char* name) {
  folder.ProcessBundle(*this, QDX_Attr_Rec(), name, 0);
}

void QDX_AttrsSet_Out::Process(QDX_OutBundle& bundle) {
  // Inherited attributes are not written here, just the set's own.
  for (const auto& [nameRef, valueRef] : Own()) bundle.WriteRecord(QDX_Attr_Rec_Out(nameRef, valueRef));
}
