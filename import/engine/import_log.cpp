/*
 * Writes the log as plain text, through one handle kept in the context or by opening the file
 * again in append mode for each line. OpenImportLog sets m_LogPath and, when the file is to stay
 * open, m_LogFile; the later calls work from these two fields and read the mode from the settings
 * anew. A walk opens the log once, reports its paragraphs one by one and ends with one of the two
 * close functions.
 */
#include "import/engine/import_log.h"

#include <cstdio>
#include <string>

#include "import/engine/qdx_document_info.h"

namespace {

constexpr const char* kFirstLines = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<log>\n";

std::int32_t Mode(const QDX_DocumentInfo& context) { return context.m_Settings.CreateLogFileWhileImport; }

// The path is empty until OpenImportLog has set it. Append mode keeps the lines already written.
std::FILE* Reopen(QDX_DocumentInfo& context) {
  if (context.m_LogPath.IsEmpty()) return nullptr;
  return std::fopen(context.m_LogPath.GetPlatformString().c_str(), "a");
}

}  // namespace

PMString ImportLogPath(const PMString& containerPath, const char* extension) {
  std::u16string path = containerPath.GetUTF16();
  const std::size_t slash = path.find_last_of(u"/\\");
  const std::size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind(u'.');
  // For "a.b/doc" the dot is at 1 and the name starts at 4, so nothing is cut; for "a/.qdx" both
  // are at 2, so the name stays whole.
  if (dot != std::u16string::npos && dot > nameStart) path.erase(dot);
  PMString result(path);
  result.Append(extension);
  return result;
}

void OpenImportLog(QDX_DocumentInfo& context, const PMString& containerPath) {
  if (Mode(context) == 0) return;
  context.m_LogPath = ImportLogPath(containerPath);
  std::FILE* file = std::fopen(context.m_LogPath.GetPlatformString().c_str(), "w");
  if (!file) return;
  std::fputs(kFirstLines, file);
  if (Mode(context) >= 2) {
    // m_LogFile stays null in this mode, and the lines find the file through m_LogPath.
    std::fclose(file);
    return;
  }
  context.m_LogFile = file;
}

void WriteImportLogLine(QDX_DocumentInfo& context, bool inRange, std::int32_t page) {
  const std::int32_t mode = Mode(context);
  if (mode != 0 && inRange) {
    char line[64];
    std::snprintf(line, sizeof line, "<p uid=\"%d\" page=\"%d\"/>\n", context.m_ParagraphNumber, page);
    if (mode >= 2) {
      if (std::FILE* file = Reopen(context)) {
        std::fputs(line, file);
        std::fclose(file);
      }
    } else if (context.m_LogFile) {
      std::fputs(line, context.m_LogFile);
    }
  }
  ++context.m_ParagraphNumber;
}

void CloseImportLog(QDX_DocumentInfo& context) {
  const std::int32_t mode = Mode(context);
  if (mode == 0 || context.m_Failed || context.Cancelled()) {
    CloseImportLogEarly(context);
    return;
  }
  std::FILE* file = mode >= 2 ? Reopen(context) : context.m_LogFile;
  // Cleared before the close, so that a later CloseImportLogEarly cannot close the same handle
  // twice.
  context.m_LogFile = nullptr;
  if (!file) return;
  std::fputs("</log>", file);
  std::fclose(file);
}

void CloseImportLogEarly(QDX_DocumentInfo& context) {
  if (context.m_LogFile) std::fclose(context.m_LogFile);
  context.m_LogFile = nullptr;
}
