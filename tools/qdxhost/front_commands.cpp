/*
 * Drives the folder export, options and about actions without a user, then reports what the host
 * saw. Each command starts the plug-ins first and returns 1 if that brings problems. The two that
 * open dialogs write an answer script and load it before running the action, because the dialog is
 * answered while the action runs. The results are then read back from the session's alerts, its
 * event texts and the files on disk. The folder export also needs the containers' state from
 * before the action, so its document list must be built ahead of the run.
 */
#include "tools/qdxhost/front_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/ui/action_component.h"
#include "host/ui/menu_manager.h"
#include "platform/win/unicode.h"
#include "tools/qdxhost/dialog_script_text.h"

namespace {

using qdxhost::Quoted;
using qdxhost::RememberedFolder;
namespace fs = std::filesystem;
// Added to the small action and widget numbers used below. The answer scripts spell the same base
// as text, as in "0xb4f00+0x0d", so both forms have to change together.
constexpr std::uint32_t kPrefix = 0xb4f00;

// The length test keeps size() - 5 from wrapping round on short names. Letter case is ignored, so
// "A.INDD" counts, and so does a file named just ".indd".
bool EndsWithIndd(const std::string& name) {
  if (name.size() < 5) return false;
  std::string tail = name.substr(name.size() - 5);
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // the bytes of a UTF-8 name can be in a plain char.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".indd";
}

// Cuts at the last dot, so "a.b.indd" gives "a.b.qdx". A dot in first place is not taken as an
// extension: ".indd" gives ".indd.qdx".
std::string ContainerName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".qdx";
}

// Identifies a file by inode and device, not by content or time. The default value stands for no
// regular file.
struct FileState {
  bool exists = false;
  ino_t inode = 0;
  dev_t device = 0;
};

// stat follows links, so a link is described by the file it names. A missing path, a failed call
// and a folder all give exists = false.
FileState StateOf(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {true, st.st_ino, st.st_dev};
}

// One expected export: the name for the summary, the source file, where its container should
// appear, and that container's state before the action.
struct Document {
  std::string shown;  // "a.indd", "Chapter/c.indd"
  fs::path path;
  fs::path container;
  FileState before;
};

// The documents of the folder and its immediate sub-folders, as the export walks them.
std::vector<Document> DocumentsOf(const fs::path& source, const fs::path& target) {
  std::vector<Document> docs;
  std::error_code ec;
  // Lists one folder and pairs each document with a container path under "into"; nothing is
  // created on disk. The container's state is taken here, at the time of the call.
  auto add = [&](const fs::path& folder, const fs::path& into, const std::string& prefix) {
    std::vector<fs::path> found;
    // With ec passed, a folder that cannot be opened gives an empty loop instead of an exception.
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      if (e.is_regular_file(ec) && EndsWithIndd(e.path().filename().string())) found.push_back(e.path());
    }
    // Directory order is unspecified, so sorting keeps the summary the same from run to run.
    std::sort(found.begin(), found.end());
    for (const fs::path& p : found) {
      const fs::path container = into / ContainerName(p.filename().string());
      docs.push_back({prefix + p.filename().string(), p, container, StateOf(container)});
    }
  };
  if (!fs::is_directory(source, ec)) return docs;
  add(source, target, "");
  std::vector<fs::path> subs;
  for (const auto& e : fs::directory_iterator(source, ec)) {
    if (e.is_directory(ec)) subs.push_back(e.path());
  }
  std::sort(subs.begin(), subs.end());
  // Goes one level down and no further: Chapter/c.indd in the source pairs with Chapter/c.qdx in
  // the target, while Chapter/x/d.indd is not listed.
  for (const fs::path& sub : subs) add(sub, target / sub.filename(), sub.filename().string() + "/");
  return docs;
}

// A plain substring search over the events of one kind, so the caller's text must match the
// wording the host logs.
bool AnyEventHas(host::Session& session, const char* kind, const std::string& text) {
  for (const std::string& e : session.Events().Texts(kind)) {
    if (e.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string List(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

}  // namespace

// Returns 2 when a folder is unknown, 1 on failure, 3 when cancelled and 0 otherwise.
int RunExportFolderCommand(host::Session& session, qdxhost::AnswerScript& answers, const FolderExportRequest& request,
                           const std::string& plugins, std::ostream& out, std::ostream& err) {
  // The remembered folders are looked up here as well, although the dialog is not filled with
  // them, because DocumentsOf needs both paths.
  const std::string source = request.source.empty() ? RememberedFolder(u"SourceINDDPath") : request.source;
  const std::string target = request.target.empty() ? RememberedFolder(u"TargetQDXPath") : request.target;
  if (source.empty() || target.empty()) {
    err << "qdxhost: both folders are needed: give --source and --target (none is remembered for "
        << (source.empty() ? "--source" : "--target") << ")\n";
    return 2;
  }
  // The loader's problems are the session's errors, said when the command ends.
  if (!host::StartPlugins(session, plugins).empty()) return 1;

  // The user's acts in dialog 760, then the folder choosers they lead to.
  std::ostringstream script;
  // Chooser answers are collected apart because they have to follow the dialog's "end" line.
  // Source is filled before target, so they stand in the order of the browse presses.
  std::ostringstream choosers;
  script << "dialog 760\n";
  // An empty path adds no line, which leaves that folder as the dialog shows it.
  auto fill = [&](const std::string& path, const char* box, const char* browse, const char* title) {
    if (path.empty()) return;
    if (request.typed) {
      script << "type " << box << " " << Quoted(path) << "\n";
    } else {
      script << "press " << browse << "\n";
      choosers << "folder " << Quoted(title) << " " << Quoted(path) << "\n";
    }
  };
  fill(request.source, "0xb4f00+0x0d", "0xb4f00+0x0f", "Select source folder with INDD files");
  fill(request.target, "0xb4f00+0x08", "0xb4f00+0x0a", "Select target folder for QDX files");
  script << "press 0x602\nend\n" << choosers.str();
  std::istringstream in(script.str());
  std::string why;
  if (!answers.Load(in, &why)) {
    err << "qdxhost: " << why << "\n";
    return 1;
  }

  std::vector<Document> docs = DocumentsOf(source, target);
  // Alerts raised while the plug-ins started lie below this mark and are not taken for answers to
  // the export.
  const std::size_t alertsBefore = session.Alerts().size();
  if (!host::RunAction(session, ActionID(kPrefix + 0x04))) {
    err << "qdxhost: the folder export action did not run\n";
    return 1;
  }

  // A folder the dialog refused: its alert said why; nothing ran.
  bool answeredNo = false;
  bool refused = false;
  for (std::size_t n = alertsBefore; n < session.Alerts().size(); ++n) {
    const host::ShownAlert& a = session.Alerts()[n];
    if (qdxhost::IsOverwriteQuestion(a.request) && a.answer == 2) answeredNo = true;
    if (a.request.kind == host::AlertKind::kInformation) refused = true;
  }
  if (refused) {
    err << "qdxhost: the folders were refused: " << session.Alerts().back().request.message.GetPlatformString() << "\n";
    return 1;
  }

  std::vector<std::string> notOpened, notExported, skipped, notReached;
  std::size_t written = 0;
  // The order of the tests decides the group. A container whose inode went from 10 to 12 is
  // written, even if an error names the document. With the inode still 10 and a "no" to the
  // overwrite question it is skipped. An error event naming the path means not opened, no "open
  // data" event means not reached, and what remains was opened but gave no new container.
  for (const Document& d : docs) {
    const FileState after = StateOf(d.container);
    if (after.exists && (!d.before.exists || after.inode != d.before.inode || after.device != d.before.device)) {
      ++written;
    } else if (answeredNo && d.before.exists) {
      skipped.push_back(d.shown);
    } else if (AnyEventHas(session, "error", d.path.string())) {
      notOpened.push_back(d.shown);
    } else if (!AnyEventHas(session, "command", "open data: " + d.path.string())) {
      notReached.push_back(d.shown);
    } else {
      notExported.push_back(d.shown);
    }
  }
  out << "qdxhost: documents found: " << docs.size() << " in " << source << " and its sub-folders\n";
  out << "qdxhost: containers written: " << written << " in " << target << "\n";
  if (!notOpened.empty()) out << "qdxhost: could not be opened: " << List(notOpened) << "\n";
  if (!notExported.empty()) out << "qdxhost: could not be exported: " << List(notExported) << "\n";
  if (!skipped.empty()) out << "qdxhost: skipped, their containers exist: " << List(skipped) << "\n";
  if (!notReached.empty()) out << "qdxhost: not reached: " << List(notReached) << "\n";
  out << "qdxhost: cancelled: " << (answers.Cancelled() ? "yes" : "no") << "\n";
  // Failures outrank cancelling: one failed document in a cancelled run returns 1. Documents not
  // reached count as failure only without a cancel, and skipped ones do not affect the status.
  if (!notOpened.empty() || !notExported.empty()) return 1;
  if (answers.Cancelled()) return 3;
  return notReached.empty() ? 0 : 1;
}

int RunOptionsCommand(host::Session& session, qdxhost::AnswerScript& answers, std::optional<bool> extended,
                      const std::string& plugins, std::ostream& out, std::ostream& err) {
  if (!host::StartPlugins(session, plugins).empty()) return 1;
  const fs::path ini = fs::path(plugins) / "id.ini";
  // Read once before and once after the dialog. The bracketed texts stand in for a missing file or
  // line, so the two results can still be compared and printed.
  auto iniLine = [&]() -> std::string {
    std::ifstream in(ini);
    if (!in) return "(no id.ini)";
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("extendedInterface", 0) == 0) return line;
    }
    return "(no extendedInterface line)";
  };
  const std::string before = iniLine();
  std::string script = "dialog 710\n";
  // With extended = true the script is "dialog 710", "tick 0xb4f00+0x0b", "press 0x602", "end".
  // Without a value the box is left alone and 0x603 is pressed.
  if (extended) script += std::string(*extended ? "tick" : "clear") + " 0xb4f00+0x0b\npress 0x602\n";
  else script += "press 0x603\n";
  script += "end\n";
  std::istringstream in(script);
  std::string why;
  if (!answers.Load(in, &why)) {
    err << "qdxhost: " << why << "\n";
    return 1;
  }
  // The count before the action is also the index of the first dialog it opens: with none seen
  // yet, that dialog is Seen()[0]. An unchanged count means no dialog opened, and the index would
  // be out of range.
  const std::size_t seen = answers.Seen().size();
  if (!host::RunAction(session, ActionID(kPrefix + 0x01)) || answers.Seen().size() == seen) {
    err << "qdxhost: the options dialog did not open\n";
    return 1;
  }
  const host::DialogWidgetState* box = answers.Seen()[seen].Find(kPrefix + 0x0b);
  out << "qdxhost: the options dialog showed the extended interface " << (box && box->state == 2 ? "on" : "off")
      << "\n";
  const std::string after = iniLine();
  out << "qdxhost: id.ini: " << (before == after ? before + " (unchanged)" : before + " -> " + after) << "\n";
  for (const std::string& line : session.Part<host::MenuTree>().Describe(u"Main:&File")) out << line << "\n";
  bool warned = false;
  // Looks at the alerts of the whole session, so a warning from before the action also gives 1.
  for (const host::ShownAlert& a : session.Alerts()) warned = warned || a.request.kind == host::AlertKind::kWarning;
  return warned ? 1 : 0;
}

int RunAboutCommand(host::Session& session, const std::string& plugins, std::ostream& out) {
  if (!host::StartPlugins(session, plugins).empty()) return 1;
  const std::size_t before = session.Alerts().size();
  // The box arrives as an alert. Checking that the count grew keeps an older alert from being
  // printed as the about text and keeps back() off an empty list.
  if (!host::RunAction(session, ActionID(kPrefix + 0x00)) || session.Alerts().size() == before) return 1;
  out << session.Alerts().back().request.message.GetPlatformString() << "\n";
  return 0;
}
