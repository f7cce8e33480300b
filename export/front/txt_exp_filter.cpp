/*
 * Passes the host's export requests to a QuillonTextExport job. A file export only makes a stream
 * and then joins the stream export, so both kinds share one place where the job runs and its
 * failure is reported.
 */
#include "export/front/txt_exp_filter.h"

#include "export/front/batch_run.h"
#include "export/walk/quillon_text_export.h"
#include "host/core/interface_ptr.h"

void TxtExpFilter::ExportToFile(const IDFile& file, IDocument* document, IPMUnknown* target,
                                const PMString& format, UIFlags flags) {
  // The local pointer holds the stream until ExportToStream has returned, which gets it as a plain
  // pointer.
  InterfacePtr<IPMStream> stream(StreamUtil::CreateFileStreamWriteLazy(file, 10, kAnyFourCC, kAnyFourCC));
  if (!stream) return;
  ExportToStream(stream.get(), document, target, format, flags);
}

void TxtExpFilter::ExportToStream(IPMStream* stream, IDocument* document, IPMUnknown*, const PMString&,
                                  UIFlags) {
  if (!stream || !document) return;
  // The driver shows nothing; the host hears why from the provider.
  QuillonTextExport job{stream, document, kHostVersion};
  // A failure is reported only if the job left a text; the text is UTF-8 and has to be converted
  // for the host.
  if (!job.Export(IDFile()) && !job.m_FailureText.empty())
    ExportUtils::ReportExportFailure(PMString::FromUtf8(job.m_FailureText));
}

bool16 TxtExpFilter::CanExportThisFormat(IDocument* document, IPMUnknown* target, const PMString& format) {
  if (!document || !target || format.IsEmpty()) return kFalse;
  // Works because GetFormatName marks the key untranslatable: a translated name coming back from
  // the host would no longer match.
  return format == PMString(kTxtExpFormatNameKey) ? kTrue : kFalse;
}

PMString TxtExpFilter::GetFormatName(std::int32_t) const {
  PMString name(kTxtExpFormatNameKey);
  name.SetTranslatable(kFalse);
  return name;
}

PMString TxtExpFilter::GetExtension(std::int32_t) const {
  PMString extension(kTxtExpFileExtensionKey);
  extension.Translate();
  return extension;
}
