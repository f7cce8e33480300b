#pragma once
// The export providers' interface (a plug-in implements it; the class's
// service is kService_ExportProvider) and its host base. Rows are counted
// from 1 with QueryInterface as 1; the host gives the rows its base keeps
// (asynchronous export, signals, background tasks, job settings) as "not
// supported".
#include <cstdint>

#include "host/core/ipm_unknown.h"
#include "host/document/document_interfaces.h"
#include "host/plugins/front_ids.h"
#include "host/plugins/plugin_sdk.h"
#include "host/session/pm_stream.h"
#include "host/values/id_file.h"
#include "host/values/pm_string.h"

using UIFlags = std::int32_t;
constexpr std::uint32_t kTEXTFlavor = 0x54455854;  // 'TEXT'

class IExportProvider : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ExportProvider;
  // 4, 5: export the document (or the target object) in the named format.
  virtual void ExportToFile(const IDFile& file, IDocument* document, IPMUnknown* target, const PMString& format,
                            UIFlags flags) = 0;
  virtual void ExportToStream(IPMStream* stream, IDocument* document, IPMUnknown* target, const PMString& format,
                              UIFlags flags) = 0;
  virtual bool16 CanExportToFile() const = 0;  // 6
  // 7
  virtual bool16 CanExportThisFormat(IDocument* document, IPMUnknown* target, const PMString& format) = 0;
  virtual bool16 AsynchronousExportToFile() { return kFalse; }        // 8
  virtual bool16 CanExportToFileAsynchronously() { return kFalse; }   // 9
  virtual bool16 CanExportToStream() const = 0;                        // 10
  virtual std::uint32_t GetFlavor() const = 0;                         // 11
  virtual std::int32_t GetFormatCount() const = 0;                     // 12
  virtual bool16 CanExportSelection(std::int32_t selection) const = 0;  // 13
  virtual std::int32_t GetExportOptions(IDocument* document, IPMUnknown* target) const = 0;  // 14
  virtual std::int32_t PrepareExport(IPMUnknown* a, std::int16_t b, IPMUnknown* c) = 0;      // 15
  virtual bool16 ShowsOptionsDialog() const = 0;                       // 16
  virtual PMString GetFormatName(std::int32_t index) const = 0;        // 17
  virtual PMString GetExtension(std::int32_t index) const = 0;         // 18
  virtual std::int32_t& GetExportResult(std::int32_t& result, std::int32_t a, std::int32_t b) = 0;  // 19
  virtual ErrorCode SendSignal() { return kFailure; }                  // 21
  virtual bool16 IsTargetFileInUseByBGTasks(const IDFile&) const { return kFalse; }  // 22
  virtual IPMUnknown* CreateExportJobSpec() { return nullptr; }       // 23
};

using CExportProvider = CPMUnknown<IExportProvider>;

namespace ExportUtils {
// A provider's word on why the export it was asked for failed, which the
// host gives with the export's failure: logged as an "export" event
// ("failed: " and the text). Nothing without a session.
void ReportExportFailure(const PMString& why);
}  // namespace ExportUtils

// 0x8C0D of class 0x8C0B: a name for a file.
constexpr ClassID kClass_FileNaming{0x8C0B};
constexpr PMIID kIID_FileNaming{0x8C0D};
class IFileNaming : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_FileNaming;
  virtual ErrorCode SetFile(const IDFile& file) = 0;  // slot 8: kSuccess for a file with a name
  virtual PMString GetName() const = 0;               // slot 19: its file name; empty before
};
