#pragma once
// Languages: the document's language list (0x2D0D on the document object),
// its languages (0x2D0C), the application's list (0x2D0D on the session,
// session configuration, never saved), the add-language command (0x2D08)
// and renaming a language's dictionary (a command).
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/ipm_unknown.h"
#include "host/session/session.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

constexpr PMIID kIID_LanguageList{0x2D0D};
constexpr PMIID kIID_Language{0x2D0C};  // also the add-language command's data

class ILanguage : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Language;
  // Operation 7: (sub-language << 8) | language ID.
  virtual std::uint16_t GetLanguageID() const = 0;
  virtual PMString GetLanguageName() const = 0;
  virtual PMString GetDictionaryName() const = 0;
  // Through a command for a document's language; kFailure for one of the
  // application's list (configuration) and for a language no longer there.
  virtual ErrorCode SetDictionaryName(const PMString& name) = 0;
};

class ILanguageList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_LanguageList;
  virtual std::int32_t CountLanguages() const = 0;               // operation 4
  virtual ILanguage* QueryNthLanguage(std::int32_t n) const = 0;  // operation 5; null out of range
  // Operation 11: the first language with that code, with a reference; null when none.
  virtual ILanguage* QueryLanguageByID(std::uint16_t code) const = 0;
};

// 0x2D0C on the add-language command (0x2D08, whose item list is the
// document's language list, the document object).
class IAddLanguageCmdData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Language;
  // Operation 12: the language to add (its code, name and dictionary are copied now).
  virtual void SetLanguage(const ILanguage* language) = 0;
};

// The session's preferences interface iid (the application's list for 0x2D0D), with a reference.
IPMUnknown* QuerySessionPreferences(PMIID iid);

namespace host {

struct ApplicationLanguage {
  std::u16string name;
  std::uint16_t code = 0;
  std::u16string dictionary_name;
};

// The application's language list of a session (empty until configured).
class ApplicationLanguages : public SessionPart {
 public:
  explicit ApplicationLanguages(Session&) {}
  void Add(ApplicationLanguage language) { m_Languages.push_back(std::move(language)); }
  void Clear() { m_Languages.clear(); }
  const std::vector<ApplicationLanguage>& All() const { return m_Languages; }

 private:
  std::vector<ApplicationLanguage> m_Languages;
};

}  // namespace host
