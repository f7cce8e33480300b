#pragma once
// Text variables: the document's variable table (0x2C3), the variables and
// their kinds, and variable instances in text (class 0xCA64: 0x1007, 0x2C2).
#include <cstdint>

#include "host/core/class_ids.h"
#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class ITextVariable : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TextVariable;
  virtual WideString GetName() const = 0;
  virtual ClassID GetType() const = 0;  // one of the kClass_Variable* kinds, or any other class
  virtual WideString GetCustomText() const = 0;
  virtual WideString GetTextBefore() const = 0;
  virtual WideString GetTextAfter() const = 0;
};

// 0x2C5, on a variable: what the import reads and sets. The setters change
// the document through a command (logged, failable); kFailure when the
// variable is gone.
class ITextVariableDeclaration : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TextVariableDeclaration;
  virtual WideString GetName() const = 0;
  virtual ClassID GetKind() const = 0;                             // slot 7: the variable's class
  virtual ErrorCode SetCustomText(const WideString& text) = 0;     // slot 6: a custom-text variable's text
  virtual ErrorCode SetTextBefore(const WideString& text) = 0;     // slot 14: the first text of other kinds
  virtual ErrorCode SetTextAfter(const WideString& text) = 0;      // slot 16: the second
};

// An entry of the variable table found by name; 0 as key: none.
class TextVariableEntry {
 public:
  explicit TextVariableEntry(std::int32_t key = 0) : m_Key(key) {}
  std::int32_t GetKey() const { return m_Key; }  // operation 4
  bool IsValid() const { return m_Key != 0; }

 private:
  std::int32_t m_Key;
};

// 0x2C3, on the document object
class ITextVariableTable : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_VariableTable;
  virtual std::int32_t GetCount() const = 0;  // operation 6
  // Operation 7: the n-th variable with a reference; null out of range or when it does not exist.
  virtual ITextVariable* QueryNth(std::int32_t n) const = 0;
  // Operation 8: the first variable of that name (names compared exactly).
  virtual TextVariableEntry FindEntryByName(const WideString& name) const = 0;
  // Operation 4: the variable's UID; false (uid 0) for a key naming none.
  virtual bool16 GetUIDForKey(UID& uid, std::int32_t key) const = 0;
};

// 0x1007, on an instance
class IVariableInstanceName : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_VariableInstanceName;
  virtual PMString GetVariableName() const = 0;  // operation 5
};

// 0x2C2, on an instance
class IVariableInstanceText : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_VariableInstanceText;
  // Operation 4: the evaluated text the instance shows.
  virtual WideString GetCurrentText(std::int32_t a = 0, std::int32_t b = 0) const = 0;
};
