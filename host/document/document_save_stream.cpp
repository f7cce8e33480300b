// The document object's save into a stream (document_save_stream.h).
#include "host/document/document_save_stream.h"

#include <string>
#include <string_view>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/session/session.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// Thrown out of the piece callback to end WriteDocumentPieces early; SaveInto catches it, so it
// goes no further.
struct SinkRefused {};

// Turns both ways of failing, a document that cannot be written and a sink that takes no more,
// into an error event and kFailure. Pieces the sink took earlier are not taken back, so a failed
// save can leave part of a copy there.
ErrorCode SaveInto(Session& session, const Document& doc, IDocumentByteSink& sink) {
  const std::string name = win::Utf16ToUtf8(doc.Name());
  try {
    WriteDocumentPieces(doc.Data(), [&sink](std::string_view piece) {
      if (!sink.Write(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size())) throw SinkRefused{};
    });
  } catch (const DocumentError& e) {
    session.Events().Add("error", std::string("cannot save a copy: ") + e.what());
    return kFailure;
  } catch (const SinkRefused&) {
    session.Events().Add("error", "cannot save a copy of " + name + ": the stream took no more bytes");
    return kFailure;
  }
  session.Events().Add("document", "saved a copy of " + name + " into a stream");
  return kSuccess;
}

class DocumentSaveToStreamView final : public View<IDocumentSaveToStream, ObjectBoss> {
 public:
  using View::View;
  ErrorCode SaveACopyTo(IDocumentByteSink& sink) const override {
    Document& doc = Owner().Doc();
    Session& session = doc.GetSession();
    // The lambda holds sink and doc by reference, so the command must run while both still exist.
    InterfacePtr<ICommand> cmd(MakeCommand(session, kClass_SaveACopyCmd, "SaveACopy",
                                           "save a copy of " + win::Utf16ToUtf8(doc.Name()) + " into a stream",
                                           [&session, &doc, &sink] {
                                             // The check uses only the document's address and
                                             // comes first, so a document no longer open gives
                                             // kFailure before its data is read.
                                             return session.IsOpen(&doc) ? SaveInto(session, doc, sink) : kFailure;
                                           }));
    return cmd ? session.ProcessCommand(cmd) : kFailure;
  }
};

}  // namespace

void RegisterDocumentSaveToStream(ClassRegistry& classes) {
  classes.Define<DocumentSaveToStreamView>(kClass_Document, kIID_DocumentSaveToStream);
}

}  // namespace host
