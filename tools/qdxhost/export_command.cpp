/*
 * Exports one document to a container, checks that the file really was replaced and reports what
 * it holds. RunExportCommand has TargetProblem check and resolve the target, loads the plug-ins,
 * opens the document and lets the first provider that accepts it write the file. Success is read
 * from the target's inode and device before and after, not from the export call; when they show no
 * new file, FailureReason looks for a cause. Permissions are set afterwards, and
 * SummarizeContainer reads the result back. TargetProblem may change the path, so every later step
 * has to use the resolved one.
 */
#include "tools/qdxhost/export_command.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "container/filter_exception.h"
#include "host/books/export_provider.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/plugins/plugin_host.h"
#include "host/plugins/service_registry.h"
#include "host/session/session_interfaces.h"
#include "tools/qdxhost/container_summary.h"

namespace {

namespace fs = std::filesystem;

// Inode and device tell whether the file was replaced; the mode is kept so that its permissions
// can be given to the new file.
struct Existing {
  ino_t inode = 0;
  dev_t device = 0;
  mode_t mode = 0;
};

// Any failure of stat gives no value, not only a missing file.
std::optional<Existing> StatFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Existing{st.st_ino, st.st_dev, st.st_mode};
}

// A bare "a.qdx" has no parent and gives ".", which the folder checks can use; "/x/a.qdx" gives
// "/x".
std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// Why OUT cannot be written, or empty when nothing stands in the way.
std::string TargetProblem(const std::string& document, std::string* target) {
  std::error_code ec;
  if (fs::is_symlink(*target, ec)) {
    // Written through to the file the link names, never over the link.
    const fs::path named = fs::canonical(*target, ec);
    // canonical follows the whole chain of links and fails when its end is missing, while
    // read_symlink names just the first step for the message.
    if (ec) return *target + " is a link to " + fs::read_symlink(*target, ec).string() + ", which does not exist";
    *target = named.string();
  }
  // Compares the files rather than the path texts, so another spelling of the path or a hard link
  // to the document is caught too.
  if (fs::exists(*target, ec) && fs::equivalent(document, *target, ec)) {
    return *target + " is the document itself; name another container with -o";
  }
  if (fs::is_directory(*target, ec)) return *target + " is a folder";
  const std::string folder = FolderOf(*target);
  if (!fs::is_directory(folder, ec)) return "cannot write " + *target + ": the folder " + folder + " does not exist";
  // The folder's permission is what counts, because the finished container is renamed into it.
  if (::access(folder.c_str(), W_OK) != 0) {
    return "cannot write " + *target + ": " + std::strerror(errno) + " (folder " + folder + ")";
  }
  return std::string();
}

// After a failed export: what the provider said, else what the file system
// says about the target's folder.
std::string FailureReason(host::Session& session, const std::string& target) {
  const std::vector<std::string> said = session.Events().Texts("export");
  const std::string prefix = "failed: ";
  // Searched from the newest message back, so the latest failure wins; "failed: disk full" gives
  // "disk full".
  for (auto it = said.rbegin(); it != said.rend(); ++it) {
    if (it->compare(0, prefix.size(), prefix) == 0) return it->substr(prefix.size());
  }
  const std::string folder = FolderOf(target);
  // mkstemp writes the final name into this string, and unlink below relies on finding it there.
  std::string probe = folder + "/.qdxhost-probe.XXXXXX";
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return std::strerror(errno);
  char block[4096] = {};
  std::string reason;
  // fsync brings out errors that a buffered write can hide, such as a full disk. The reason is
  // saved at once, before close and unlink can change errno.
  if (::write(fd, block, sizeof block) < 0 || ::fsync(fd) != 0) reason = std::strerror(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  if (!reason.empty()) return reason;
  struct statvfs vfs {};
  // The small probe can fit where a container does not, so less than 1 MiB available is reported
  // as a full disk: 200 blocks of 4096 bytes are 819200, below 1048576.
  if (::statvfs(folder.c_str(), &vfs) == 0 && vfs.f_bavail * vfs.f_frsize < (1u << 20)) {
    return std::strerror(ENOSPC);
  }
  return "the document could not be exported (see --events for the session's events)";
}

// The loaded plug-in's provider that can export doc; null when none.
InterfacePtr<IExportProvider> FindProvider(IDocument* doc, PMString* format) {
  InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), kIID_ServiceRegistry);
  if (!registry) return InterfacePtr<IExportProvider>();
  for (std::int32_t n = 0; n < registry->GetServiceProviderCount(kService_ExportProvider); ++n) {
    InterfacePtr<IPMUnknown> object(registry->QueryNthServiceProvider(kService_ExportProvider, n));
    InterfacePtr<IExportProvider> provider(object, kIID_ExportProvider);
    if (!provider) continue;
    // Only the provider's first format is tried, and *format is set only when a provider is
    // returned.
    const PMString name = provider->GetFormatName(0);
    if (provider->CanExportThisFormat(doc, doc, name)) {
      *format = name;
      return provider;
    }
  }
  return InterfacePtr<IExportProvider>();
}

}  // namespace

std::string DefaultContainerPath(const std::string& document) {
  const std::size_t slash = document.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = document.rfind('.');
  // A dot in a folder name or at the start of the file name is no extension: "/a.b/doc" becomes
  // "/a.b/doc.qdx" and "/x/.indd" becomes "/x/.indd.qdx", while "/x/a.indd" becomes "/x/a.qdx".
  if (dot == std::string::npos || dot <= nameStart) return document + ".qdx";
  return document.substr(0, dot) + ".qdx";
}

int RunExportCommand(host::Session& session, const std::string& document, const std::string& output,
                     const std::string& plugins, std::ostream& out, std::ostream& err) {
  std::string target = output.empty() ? DefaultContainerPath(document) : output;
  if (const std::string problem = TargetProblem(document, &target); !problem.empty()) {
    err << "qdxhost: " << problem << "\n";
    return 1;
  }
  // The loader logs its problems; they are said with the session's errors.
  if (!session.Part<host::PluginHost>().LoadFolder(plugins).empty()) return 1;

  // Opening logs why a document cannot be opened.
  host::Document* opened = session.OpenDocument(IDFile(document));
  if (!opened) return 1;

  // Has to be taken before the export, as it is the only record of the old file's identity and
  // permissions.
  const std::optional<Existing> before = StatFile(target);
  {
    // The block ends the life of the interface pointers before the result is examined.
    IDataBase* db = opened->GetDataBase();
    InterfacePtr<IDocument> doc(db, db->GetRootUID(), kIID_Document);
    PMString format;
    InterfacePtr<IExportProvider> provider = FindProvider(doc.get(), &format);
    if (!provider) {
      err << "qdxhost: no plug-in in " << plugins << " exports QDX containers\n";
      return 1;
    }
    provider->ExportToFile(IDFile(target), doc.get(), doc.get(), format, 0);
  }
  // The stream makes the file only with a complete container and renames
  // it over the target: a new file, or a new inode in place of the old.
  const std::optional<Existing> after = StatFile(target);
  // A target that is missing, or is still the same file as before, means that no container was put
  // in place.
  if (!after || (before && before->inode == after->inode && before->device == after->device)) {
    err << "qdxhost: the export of " << document << " to " << target << " failed: " << FailureReason(session, target)
        << "\n";
    return 1;
  }
  mode_t mode = 0;
  if (before) {
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type that stat
    // stores in the same field.
    mode = before->mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once. It belongs to the whole
    // process: a file made by another thread in between would get no mask. With a mask of 022 the
    // new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::chmod(target.c_str(), mode);

  std::error_code ec;
  out << "qdxhost: wrote " << target << " (" << fs::file_size(target, ec) << " bytes)\n";
  // A container that cannot be read back makes the command return 1, but the file stays where it
  // was written.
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
