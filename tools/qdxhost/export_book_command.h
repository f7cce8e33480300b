#pragma once
// export-book: opens the book as a user does (action +0x02, the book
// chooser), then exports it (action +0x03): the select-type dialog with the
// formats ticked whose folders are given, the book-target dialog with those
// folders typed (made when missing; without either, both formats into the
// remembered folders),
// then the overwrite prompts, the progress and the closing alert; then what
// the host saw: the documents, the containers and PDFs written, the
// documents the closing alert names as failed or renamed, the files kept.
#include <ostream>
#include <string>
#include <vector>

#include "host/session/session.h"
#include "tools/qdxhost/answer_script.h"

struct BookExportRequest {
  std::string book;  // absolute
  std::string qdx;   // absolute; empty: not given
  std::string pdf;
};

constexpr const char* kExportBookUsage = "usage: qdxhost export-book BOOK.indb [--qdx DIR] [--pdf DIR] [OPTIONS]";

// The command's arguments; false for a wrong command line.
bool ParseExportBookArguments(const std::vector<std::string>& args, BookExportRequest* request);

int RunExportBookCommand(host::Session& session, qdxhost::AnswerScript& answers, const BookExportRequest& request,
                         const std::string& plugins, std::ostream& out, std::ostream& err);
