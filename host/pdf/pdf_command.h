#pragma once
// The book PDF command (class 0x1001B, data 0x10012): one PDF of the listed
// book document at the target path. The preferences a book's PDF export
// changes (0x2507, 0x25B4, 0x25D4) are kept in the session's preference
// store, where tests can read them.
#include <cstdint>
#include <map>
#include <vector>

#include "host/core/ipm_unknown.h"
#include "host/core/uid_list.h"
#include "host/session/session.h"
#include "host/values/id_file.h"

constexpr ClassID kClass_BookPDFExportCmd{0x1001B};
constexpr PMIID kIID_BookPDFExportCmdData{0x10012};
constexpr PMIID kIID_PDFExportPrefs{0x2507};
constexpr PMIID kIID_PDFPrintPrefs{0x25B4};
constexpr PMIID kIID_PDFViewPrefs{0x25D4};

class IBookPDFExportCmdData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_BookPDFExportCmdData;
  virtual void SetBookFile(const IDFile& book) = 0;
  // The book contents (UIDs of the book's content database) to draw.
  virtual void SetContents(const UIDList& contents, std::int32_t third = 0) = 0;
  virtual void SetStyle(const std::uint32_t& style) = 0;  // recorded
  virtual void SetOutputFile(const IDFile& file, bool16 flag = kTrue) = 0;
  virtual void SetFlags(std::uint32_t flags) = 0;  // recorded
};

// One preference interface, with one or more settings.
class IIntPreference : public IPMUnknown {
 public:
  virtual std::int32_t Get(std::int32_t setting = 0) const = 0;
  virtual void Set(std::int32_t value, std::int32_t setting = 0) = 0;
};

namespace host {

class PreferenceStore : public SessionPart {
 public:
  explicit PreferenceStore(Session&) {}
  // The value of a setting; 1 until set.
  std::int32_t Get(PMIID iid, std::int32_t setting) const;
  void Set(PMIID iid, std::int32_t setting, std::int32_t value);

 private:
  std::map<std::pair<PMIID, std::int32_t>, std::int32_t> m_Values;
};

}  // namespace host
