#include "tools/qdxhost/export_command.h"

#include <memory>
#include <vector>

#include "container/filter_exception.h"
#include "export/walk/quillon_text_export.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/session/pm_stream.h"
#include "tools/qdxhost/container_summary.h"

namespace {

constexpr std::uint32_t kHostVersion = 130;

}  // namespace

std::string DefaultContainerPath(const std::string& document) {
  const std::size_t slash = document.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = document.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) return document + ".qdx";
  return document.substr(0, dot) + ".qdx";
}

int RunExportCommand(host::Session& session, const std::string& document, const std::string& output,
                     std::ostream& out, std::ostream& err) {
  std::string error;
  host::Document* opened = session.OpenDocument(IDFile(document), &error);
  if (!opened) {
    err << "qdxhost: cannot open " << document << ": " << error << "\n";
    return 1;
  }
  const std::string target = output.empty() ? DefaultContainerPath(document) : output;

  bool ok = false;
  std::size_t size = 0;
  {
    IDataBase* db = opened->GetDataBase();
    InterfacePtr<IDocument> doc(db, db->GetRootUID(), kIID_Document);
    // The container reaches the file through the driver's copy, which
    // replaces the target only when the container is complete.
    auto sink = std::make_shared<std::vector<std::uint8_t>>();
    InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamWrite(sink));
    QuillonTextExport job{stream.get(), doc.get(), kHostVersion};
    ok = job.Export(IDFile(target));
    size = sink->size();
  }
  if (!ok) {
    err << "qdxhost: the export of " << document << " to " << target << " failed\n";
    return 1;
  }
  out << "qdxhost: wrote " << target << " (" << size << " bytes)\n";
  try {
    const ContainerSummary summary = SummarizeContainer(target);
    out << "qdxhost: it holds " << summary.stories << " stories, " << summary.paragraphs << " paragraphs and "
        << summary.textRuns << " text runs\n";
    out << "qdxhost: objects in text: " << summary.tables << " tables, " << summary.footnotes << " footnotes, "
        << summary.endnotes << " endnotes, " << summary.indexMarks << " index marks, " << summary.links
        << " links, " << summary.bookmarks << " bookmarks, " << summary.variables << " text variables ("
        << summary.variableRuns << " in the text), " << summary.conditionalRuns << " runs under conditions\n";
  } catch (const FilterException& e) {
    err << "qdxhost: " << target << " cannot be read back: " << e.Message() << "\n";
    return 1;
  }
  return 0;
}
