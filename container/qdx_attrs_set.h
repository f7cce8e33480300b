#pragma once
// A node's named text attributes: name reference -> value reference, both
// into the container's strings map (always the same map for one set), with
// an optional parent whose attributes are inherited. Setting a member of a
// colour, geometry or hyphenation group completes the group, so a written
// group is never partial. QDX_AttrsSet_Out writes the own attributes as a
// bundle of QDX_Attr_Rec records in ascending name reference.
//
// Parent chains are walked at most kMaxDepth sets deep and enumeration
// visits each set once, so a chain that loops back (which callers must not
// build) still ends.
#include <cstdint>
#include <map>
#include <memory>

#include "container/polymorphic.h"
#include "container/qdx_out_nodes.h"
#include "container/qdx_strings_map.h"

class QDX_AttrsReceiver {
 public:
  virtual ~QDX_AttrsReceiver() = default;
  // False stops the enumeration.
  virtual bool ReceiveAttribute(const char16_t* name, const char16_t* value) = 0;
};

class QDX_AttrsSet : public polymorphic {
 public:
  static constexpr std::uint32_t kMaxDepth = 1024;

  QDX_AttrsSet();
  QDX_AttrsSet(const QDX_AttrsSet&) = delete;
  QDX_AttrsSet& operator=(const QDX_AttrsSet&) = delete;
  ~QDX_AttrsSet() override;

  // The 18 defaults of every container, in their fixed order.
  virtual void SetDefaults(QDX_StringsMap& strings);
  virtual QDX_AttrsSet* SetParent(QDX_AttrsSet* parent);
  virtual QDX_AttrsSet* GetParent() const;
  // A null name or value does nothing.
  virtual void SetAttribute(const char16_t* name, const char16_t* value, QDX_StringsMap& strings);
  // Only when neither this set nor an ancestor holds the name.
  virtual void SetAttributeIfAbsent(const char16_t* name, const char16_t* value, QDX_StringsMap& strings);
  // Only when the name has a non-empty value here or in an ancestor.
  virtual void ReplaceAttribute(const char16_t* name, const char16_t* value, QDX_StringsMap& strings);
  // The attributes in effect, the nearest set's value for each name, own
  // ones first; origin is null on the first call. False when the receiver
  // stopped it. Attributes whose texts the map does not hold are skipped.
  virtual bool EnumerateAttributes(QDX_AttrsReceiver& receiver, const QDX_StringsMap& strings,
                                   const QDX_AttrsSet* origin) const;
  // The value of the nearest set holding name, or null; adds no string.
  virtual const char16_t* GetAttribute(const char16_t* name, const QDX_StringsMap& strings) const;
  // This set when it holds nameRef, else the nearest ancestor that does.
  virtual const QDX_AttrsSet* FindOwner(std::uint32_t nameRef) const;

  // The own attributes.
  const std::map<std::uint32_t, std::uint32_t>& Own() const { return m_Attrs; }

 protected:
  // Sets an own attribute directly, without groups (the reader's form).
  void SetOwn(std::uint32_t nameRef, std::uint32_t valueRef) { m_Attrs[nameRef] = valueRef; }

 private:
  // In place: a set is made for nearly every run of text, most stay empty.
  std::map<std::uint32_t, std::uint32_t> m_Attrs;
  QDX_AttrsSet* m_Parent = nullptr;
};

class QDX_AttrsSet_Out : public QDX_AttrsSet, public QDX_OutBundleProcessor {
 public:
  // ProcessBundle of folder with this set, element number 0.
  virtual void WriteBundle(QDX_OutFolder& folder, const char* name);
  void Process(QDX_OutBundle& bundle) override;
};
