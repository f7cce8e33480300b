#pragma once
// The QDX format of the host's export: turns the host's request into one
// job for the export driver, which writes the whole container into the
// stream. No state of its own.
#include "host/books/export_provider.h"

class TxtExpFilter : public CExportProvider {
 public:
  using CExportProvider::CExportProvider;
  virtual ~TxtExpFilter() = default;

  // A write stream that makes the file only with its first byte: a failed
  // export (the driver writes nothing then) creates no file.
  void ExportToFile(const IDFile& file, IDocument* document, IPMUnknown* target, const PMString& format,
                    UIFlags flags) override;
  void ExportToStream(IPMStream* stream, IDocument* document, IPMUnknown* target, const PMString& format,
                      UIFlags flags) override;
  bool16 CanExportToFile() const override { return kTrue; }
  // Only the untranslated key GetFormatName hands out.
  bool16 CanExportThisFormat(IDocument* document, IPMUnknown* target, const PMString& format) override;
  bool16 CanExportToStream() const override { return kTrue; }
  std::uint32_t GetFlavor() const override { return kTEXTFlavor; }
  std::int32_t GetFormatCount() const override { return 0; }
  bool16 CanExportSelection(std::int32_t) const override { return kFalse; }
  std::int32_t GetExportOptions(IDocument*, IPMUnknown*) const override { return 0; }
  std::int32_t PrepareExport(IPMUnknown*, std::int16_t, IPMUnknown*) override { return 1; }
  bool16 ShowsOptionsDialog() const override { return kTrue; }
  PMString GetFormatName(std::int32_t index) const override;
  // Translated at every call, so a string table loaded later is seen.
  PMString GetExtension(std::int32_t index) const override;
  std::int32_t& GetExportResult(std::int32_t& result, std::int32_t, std::int32_t) override {
    result = 0;
    return result;
  }
};

constexpr const char* kTxtExpFormatNameKey = "0xb4f00kTxtExpFormatNameKey";
constexpr const char* kTxtExpFileExtensionKey = "0xb4f00kTxtExpFileExtensionKey";
