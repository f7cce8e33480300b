// qdxhost: the command-line host. `qdxhost --help` lists the commands and the
// session options they share; exit statuses: 0 clean, 1 failure, 2 usage,
// 3 cancelled. The session's events go to stderr as readable lines, and with
// --events also to FILE as JSON lines.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host/plugins/plugin_host.h"
#include "host/session/font_catalog_file.h"
#include "host/session/session.h"
#include "host/ui/action_component.h"
#include "host/ui/menu_manager.h"
#include "host/ui/progress_bar.h"
#include "platform/win/registry.h"
#include "tools/qdxhost/answer_script.h"
#include "tools/qdxhost/export_book_command.h"
#include "tools/qdxhost/export_command.h"
#include "tools/qdxhost/front_commands.h"
#include "tools/qdxhost/open_command.h"

#ifndef QDXHOST_PLUGINS_DIR
// Has to be a string literal, because kHelp joins it with the literals around it.
#define QDXHOST_PLUGINS_DIR "plugins"
#endif

namespace {

// The command functions return these statuses as bare numbers, such as 3 for a cancelled folder
// export, so the values here and there must agree.
constexpr int kExitClean = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCancelled = 3;

const char* const kHelp =
    "usage: qdxhost [OPTIONS] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  export DOC.indd [-o OUT.qdx]  export a document to a QDX container (default: beside it)\n"
    "  open FILE [--save-as OUT.indd] open a document, a book or a QDX container through the plug-ins;\n"
    "                                a container is imported and written as OUT (default: beside it, .indd);\n"
    "                                a document is saved as a copy to OUT only with --save-as\n"
    "  plugins                       list the plug-ins loaded from the plug-ins folder\n"
    "  menu                          start the plug-ins and show the File menu\n"
    "  export-folder [--source DIR] [--target DIR] [--typed]\n"
    "                                export the documents of a folder and of its sub-folders (one\n"
    "                                level) to containers through the folder export dialog; the\n"
    "                                folders are chosen as a user would (remembered), or typed with\n"
    "                                --typed (not remembered); without them, the remembered ones\n"
    "  options [--extended on|off]   the options dialog: show it, or turn the book and folder\n"
    "                                actions on or off (stored in the plug-ins folder's id.ini)\n"
    "  about                         the about box\n"
    "  export-book BOOK.indb [--qdx DIR] [--pdf DIR]\n"
    "                                export every document of a book to containers (--qdx), to\n"
    "                                PDF files (--pdf) or both, into a folder named after the book;\n"
    "                                without either, both into the remembered folders\n"
    "\n"
    "Options (every command):\n"
    "  --plugins DIR                 the plug-ins folder (default: " QDXHOST_PLUGINS_DIR ")\n"
    "  --registry FILE               the registry file (default: $XDG_CONFIG_HOME/qdxhost/registry)\n"
    "  --temp DIR                    the folder for temporary files (default: $TMPDIR, else /tmp)\n"
    "  --fonts FILE                  the font catalog (default: " QDXHOST_FONTS_FILE ")\n"
    "  --events FILE                 also write the session's events to FILE, one JSON object a line\n"
    "  --answers FILE                answers for dialogs, alerts and choosers (see tools/qdxhost/README.md)\n"
    "  --overwrite ask|yes|no|cancel the answer to \"replace the files?\" questions; without a\n"
    "                                terminal and without an answer they are cancelled\n"
    "  --help                        this text\n"
    "\n"
    "Exit status: 0 clean, 1 failure, 2 usage, 3 cancelled.\n";

// The session's events as they are echoed to stderr, without its errors:
// each error is said once, as a "qdxhost: " line when the command ends.
class WithoutErrors : public std::streambuf {
 public:
  // No put area is set up, so each character written reaches overflow. The target stream is held
  // by reference and must outlive this buffer.
  explicit WithoutErrors(std::ostream& to) : m_To(to) {}
  // Passes on a last line that had no newline.
  ~WithoutErrors() override { Flush(); }

 protected:
  // Collects a whole line before deciding, since whether it is an error shows only at its start.
  // On EOF there is nothing to store, and 0 reports success.
  int overflow(int c) override {
    if (c == EOF) return 0;
    m_Line.push_back(static_cast<char>(c));
    if (c == '\n') Flush();
    return c;
  }

 private:
  void Flush() {
    // Leading spaces are skipped for the test, so an indented "  [error] x" is dropped too, while
    // other lines keep their indent. The 8 is the length of "[error] " with its space.
    const std::size_t start = m_Line.find_first_not_of(' ');
    if (start == std::string::npos || m_Line.compare(start, 8, "[error] ") != 0) m_To << m_Line;
    m_Line.clear();
  }
  std::ostream& m_To;
  std::string m_Line;
};

// An empty reason prints the usage line alone. The result is the usage status, so callers can
// return it directly.
int Usage(const std::string& why, const char* usage = "usage: qdxhost [OPTIONS] COMMAND [ARGS] (qdxhost --help)") {
  if (!why.empty()) std::cerr << "qdxhost: " << why << "\n";
  std::cerr << usage << "\n";
  return kExitUsage;
}

// An empty string means the option was not given; ParseOptions refuses empty values, so the two
// cannot be confused.
struct Options {
  std::string plugins = QDXHOST_PLUGINS_DIR;
  std::string registry;
  std::string temp;
  std::string fonts = QDXHOST_FONTS_FILE;
  std::string events;
  std::string answers;
  qdxhost::Overwrite overwrite = qdxhost::Overwrite::kAsk;
  bool help = false;
  std::vector<std::string> rest;  // the command and its arguments
};

// Takes the session options wherever they stand; false with the reason.
bool ParseOptions(const std::vector<std::string>& args, Options* o, std::string* why) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument, whatever it looks like, and moves i past it so that the loop does
    // not read it again. The reference a still names the option afterwards, because it refers to
    // the element and not to the index.
    auto value = [&](std::string* into) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *why = a + " needs a value";
        return false;
      }
      *into = args[++i];
      return true;
    };
    // Parsing goes on after --help, so a bad option later in the line still ends in a usage error
    // instead of the help text.
    if (a == "--help" || a == "-h") {
      o->help = true;
    } else if (a == "--plugins") {
      if (!value(&o->plugins)) return false;
    } else if (a == "--registry") {
      if (!value(&o->registry)) return false;
    } else if (a == "--temp") {
      if (!value(&o->temp)) return false;
    } else if (a == "--fonts") {
      if (!value(&o->fonts)) return false;
    } else if (a == "--events") {
      if (!value(&o->events)) return false;
    } else if (a == "--answers") {
      if (!value(&o->answers)) return false;
    } else if (a == "--overwrite") {
      std::string v;
      if (!value(&v)) return false;
      if (v == "ask") o->overwrite = qdxhost::Overwrite::kAsk;
      else if (v == "yes") o->overwrite = qdxhost::Overwrite::kYes;
      else if (v == "no") o->overwrite = qdxhost::Overwrite::kNo;
      else if (v == "cancel") o->overwrite = qdxhost::Overwrite::kCancel;
      else {
        *why = "--overwrite takes ask, yes, no or cancel";
        return false;
      }
    } else {
      // Unknown options land here too and are left for the command's own check. "export a.indd
      // --temp /t -o b.qdx" leaves export, a.indd, -o and b.qdx.
      o->rest.push_back(a);
    }
  }
  return true;
}

// Loads the folder through LoadFolder, where Menu goes through StartPlugins. Plug-ins that did
// load are listed even when others had problems, and the status then reports failure.
int Plugins(host::Session& session, const Options& o) {
  const std::vector<std::string> problems = session.Part<host::PluginHost>().LoadFolder(o.plugins);
  const auto& loaded = session.Part<host::PluginHost>().Plugins();
  if (loaded.empty()) std::cout << "no plug-ins in " << o.plugins << "\n";
  for (const host::LoadedPlugin& p : loaded) std::cout << host::DescribePlugin(p) << "\n";
  return problems.empty() ? kExitClean : kExitFailure;  // the problems are the session's errors
}

// The menu is printed even when starting brought problems; those affect just the status.
int Menu(host::Session& session, const Options& o) {
  const std::vector<std::string> problems = host::StartPlugins(session, o.plugins);
  for (const std::string& line : session.Part<host::MenuTree>().Describe(u"Main:&File")) std::cout << line << "\n";
  return problems.empty() ? kExitClean : kExitFailure;
}

}  // namespace

// Checks the whole command line before a session exists, so a usage mistake starts no plug-in. The
// environment and the answers are prepared next, the command runs inside a block that ends the
// session, and the final status is settled after it.
int main(int argc, char** argv) {
  Options o;
  std::string why;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &o, &why)) return Usage(why);
  if (o.help) {
    std::cout << kHelp;
    return kExitClean;
  }
  if (o.rest.empty()) return Usage("no command");
  const std::string command = o.rest[0];
  const std::vector<std::string> args(o.rest.begin() + 1, o.rest.end());

  // The command's own arguments, before anything is started.
  std::string document;
  // Stays empty when no name is given, which leaves the choice of the default path to the command.
  std::string output;
  FolderExportRequest folders;
  std::optional<bool> extended;
  BookExportRequest bookExport;
  if (command == "export") {
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "-o") {
        if (i + 1 >= args.size() || args[i + 1].empty()) return Usage("-o needs the name of the container");
        output = args[++i];
      } else if (document.empty() && !args[i].empty() && args[i][0] != '-') {
        document = args[i];
      } else {
        return Usage("", "usage: qdxhost export DOC.indd [-o OUT.qdx] [OPTIONS]");
      }
    }
    if (document.empty()) return Usage("", "usage: qdxhost export DOC.indd [-o OUT.qdx] [OPTIONS]");
  } else if (command == "open") {
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "--save-as") {
        if (i + 1 >= args.size() || args[i + 1].empty()) return Usage("--save-as needs the name of the document");
        output = args[++i];
      } else if (document.empty() && !args[i].empty() && args[i][0] != '-') {
        document = args[i];
      } else {
        return Usage("", "usage: qdxhost open FILE [--save-as OUT.indd] [OPTIONS]");
      }
    }
    if (document.empty()) return Usage("", "usage: qdxhost open FILE [--save-as OUT.indd] [OPTIONS]");
  } else if (command == "export-folder") {
    const char* usage = "usage: qdxhost export-folder [--source DIR] [--target DIR] [--typed] [OPTIONS]";
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "--typed") {
        folders.typed = true;
      } else if (args[i] == "--source" || args[i] == "--target") {
        if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(args[i] + " needs a folder", usage);
        // A folder given relative to here is meant from here.
        const std::string folder = std::filesystem::absolute(args[i + 1]).lexically_normal().string();
        (args[i] == "--source" ? folders.source : folders.target) = folder;
        // Moves on only now, because the line above still reads args[i] to choose between source
        // and target.
        ++i;
      } else {
        return Usage("", usage);
      }
    }
  } else if (command == "options") {
    // Takes exactly two arguments or none. With none, extended stays unset, which shows the dialog
    // without changing the setting; that differs from false, which clears the box.
    if (args.size() == 2 && args[0] == "--extended" && (args[1] == "on" || args[1] == "off")) {
      extended = args[1] == "on";
    } else if (!args.empty()) {
      return Usage("", "usage: qdxhost options [--extended on|off] [OPTIONS]");
    }
  } else if (command == "export-book") {
    if (!ParseExportBookArguments(args, &bookExport)) return Usage("", kExportBookUsage);
  } else if (command == "plugins" || command == "menu" || command == "about") {
    // The temporary string lives until the end of the full expression, so its c_str() is valid for
    // the whole call to Usage.
    if (!args.empty()) return Usage("", ("usage: qdxhost " + command + " [OPTIONS]").c_str());
  } else {
    return Usage("unknown command \"" + command + "\"");
  }

  // TMPDIR is set before the session is made, so whatever reads it from then on sees the new
  // folder. A bad folder returns 1, not the usage status.
  if (!o.temp.empty()) {
    std::error_code ec;
    if (o.temp[0] != '/' || !std::filesystem::is_directory(o.temp, ec)) {
      std::cerr << "qdxhost: --temp " << o.temp << " is not an absolute path to a folder\n";
      return kExitFailure;
    }
    ::setenv("TMPDIR", o.temp.c_str(), 1);
  }
  if (!o.registry.empty()) win::SetRegistryFile(o.registry);

  // With standard input piped or redirected, the script gets no stream to ask on, so that input is
  // not taken for answers.
  const bool terminal = ::isatty(0) != 0;
  // Declared outside the session's block because the session is given a pointer to it, and because
  // its unused answers and cancelled state are read after the session is gone.
  qdxhost::AnswerScript answers(o.overwrite, terminal ? &std::cin : nullptr, std::cerr);
  if (!o.answers.empty()) {
    // A file that cannot be read returns 1; one that can be read but not understood returns 2
    // along with the reason.
    std::ifstream script(o.answers);
    if (!script) {
      std::cerr << "qdxhost: cannot read the answers " << o.answers << "\n";
      return kExitFailure;
    }
    if (!answers.Load(script, &why)) {
      std::cerr << "qdxhost: " << o.answers << ": " << why << "\n";
      return kExitUsage;
    }
  }

  int status = kExitClean;
  {
    // Objects in this block are destroyed in reverse order: the JSON file, the session, the echo
    // stream and last the buffer, which then writes out any unfinished line. The buffer and stream
    // must therefore stay declared before the session.
    WithoutErrors echoBuffer(std::cerr);
    std::ostream echo(&echoBuffer);
    host::Session session;
    // The fonts the session knows; a family the catalog lacks is missing.
    try {
      host::ReadFontCatalogFile(o.fonts, session.Fonts());
    } catch (const host::FontCatalogError& e) {
      std::cerr << "qdxhost: " << e.what() << "\n";
      return kExitFailure;
    }
    session.SetAnswerProvider(&answers);
    session.Events().EchoTo(&echo);
    // Progress is shown on stderr just when that is a terminal, which keeps it out of logs and
    // pipes.
    if (::isatty(2)) session.Part<host::ProgressDisplay>().terminal = &std::cerr;
    std::ofstream json;
    if (!o.events.empty()) {
      // Events of an earlier run in the same file are discarded.
      json.open(o.events, std::ios::trunc);
      if (!json) {
        std::cerr << "qdxhost: cannot write " << o.events << "\n";
        return kExitFailure;
      }
      session.Events().JsonLinesTo(&json);
    }
    if (command == "export") {
      status = RunExportCommand(session, document, output, o.plugins, std::cout, std::cerr);
    } else if (command == "open") {
      // Only --overwrite yes allows an existing file to be replaced here; ask, no and cancel all
      // leave it alone, and no question is put.
      status = RunOpenCommand(session, document, o.plugins, std::cout, std::cerr, output,
                              o.overwrite == qdxhost::Overwrite::kYes);
    } else if (command == "export-folder") {
      status = RunExportFolderCommand(session, answers, folders, o.plugins, std::cout, std::cerr);
    } else if (command == "options") {
      status = RunOptionsCommand(session, answers, extended, o.plugins, std::cout, std::cerr);
    } else if (command == "export-book") {
      status = RunExportBookCommand(session, answers, bookExport, o.plugins, std::cout, std::cerr);
    } else if (command == "about") {
      status = RunAboutCommand(session, o.plugins, std::cout);
    } else if (command == "plugins") {
      status = Plugins(session, o);
    } else {
      // Unknown names were turned away above, so the one command left is menu. A new command needs
      // a branch in both chains, or it would show the menu.
      status = Menu(session, o);
    }
    // Runs after failed commands too, as they hand back a status instead of leaving main. The
    // event outputs are still attached, so events logged while the plug-ins end are written as
    // well.
    host::EndPlugins(session);
    // Both outputs are detached while their streams still exist. The JSON stream is declared after
    // the session and is destroyed before it, so the session would otherwise hold a dangling
    // pointer.
    session.Events().EchoTo(nullptr);
    session.Events().JsonLinesTo(nullptr);
    // The echo left these out, so they are printed here, while the session that holds them is
    // still alive.
    for (const std::string& error : session.Events().Texts("error")) std::cerr << "qdxhost: " << error << "\n";
  }
  for (const std::string& unused : answers.Unused()) std::cerr << "qdxhost: the answer for " << unused << " was not asked for\n";
  // Cancelling changes a clean status only: a command that returned 1 still exits with 1, even if
  // a question was cancelled along the way.
  if (status == kExitClean && answers.Cancelled()) status = kExitCancelled;
  return status;
}
