#pragma once
// The import log ("<container without its extension>.log"): an XML list of
// the paragraphs the walk rewrote in the SaveAt range. Its mode is the
// setting CreateLogFileWhileImport: 0 no log, 1 the file stays open from
// open to close, 2 and above it is opened for each line.
#include <cstdint>
#include <string>

#include "host/values/pm_string.h"

class QDX_DocumentInfo;

// The path beside the container: the extension of the file name (from its
// last '.', when that is not the name's first character) replaced by
// ".log"; a '.' in a folder name is never cut.
PMString ImportLogPath(const PMString& containerPath, const char* extension = ".log");
// Opens the log and writes its first two lines; a log that cannot be made
// is left out without a message.
void OpenImportLog(QDX_DocumentInfo& context, const PMString& containerPath);
// One paragraph: in the range, a line with m_ParagraphNumber and the page;
// m_ParagraphNumber then grows whether a line was written or not.
void WriteImportLogLine(QDX_DocumentInfo& context, bool inRange, std::int32_t page);
// The end of a walk that ran through: "</log>" unless the import failed or
// was cancelled. The file is closed in every case.
void CloseImportLog(QDX_DocumentInfo& context);
// The end of a walk that stopped early: closed without its last line.
void CloseImportLogEarly(QDX_DocumentInfo& context);
