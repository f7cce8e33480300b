// qdxhost: the command-line host. Commands:
//   qdxhost export DOC.indd [-o OUT.qdx] [--events FILE]
// The session's events (commands, alerts) go to stderr as readable lines,
// and with --events also to FILE as JSON lines.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "host/session/session.h"
#include "tools/qdxhost/export_command.h"

namespace {

int Usage() {
  std::cerr << "usage: qdxhost export DOC.indd [-o OUT.qdx] [--events FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] != "export") return Usage();

  std::string document;
  std::string output;
  std::string events;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-o" || args[i] == "--events") {
      if (i + 1 >= args.size()) return Usage();
      (args[i] == "-o" ? output : events) = args[i + 1];
      ++i;
    } else if (document.empty() && !args[i].empty() && args[i][0] != '-') {
      document = args[i];
    } else {
      return Usage();
    }
  }
  if (document.empty()) return Usage();

  host::Session session;
  session.Events().EchoTo(&std::cerr);
  std::ofstream json;
  if (!events.empty()) {
    json.open(events, std::ios::trunc);
    if (!json) {
      std::cerr << "qdxhost: cannot write " << events << "\n";
      return 1;
    }
    session.Events().JsonLinesTo(&json);
  }
  const int status = RunExportCommand(session, document, output, std::cout, std::cerr);
  session.Events().EchoTo(nullptr);
  session.Events().JsonLinesTo(nullptr);
  return status;
}
