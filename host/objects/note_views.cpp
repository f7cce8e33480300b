// Notes: the note utilities (0xBB18), a note's own interface, and the
// commands that insert a note and set its author and times.
#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/notes.h"
#include "host/session/session.h"
#include "host/text/text_edit.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// Runs a change of one note through a command; kFailure when the ref names no note.
ErrorCode ChangeNote(const UIDRef& note, const std::string& what, std::function<void(NoteRecord&)> change) {
  IDataBase* db = note.GetDataBase();
  const UID uid = note.GetUID();
  // Checked before a command is made, so a bad reference fails without one being processed.
  if (!db || !db->GetDocument().Data().Get<NoteRecord>(uid)) return kFailure;
  Document* doc = &db->GetDocument();
  Session& session = doc->GetSession();
  InterfacePtr<ICommand> cmd(MakeCommand(session, kClass_SetNoteCmd, "SetNote",
                                         "set " + what + " of note " + std::to_string(uid),
                                         [&session, doc, uid, change = std::move(change)] {
                                           // Checked again when the command runs, as the state may
                                           // have changed since it was built. IsOpen comes first:
                                           // it only takes the pointer, and doc is not followed if
                                           // the document is no longer open.
                                           if (!session.IsOpen(doc) || !doc->Data().Get<NoteRecord>(uid)) {
                                             return kFailure;
                                           }
                                           // The note is fetched from the editable data here, not
                                           // captured earlier, so no pointer into the record is
                                           // held between building and running.
                                           change(*doc->Edit().Get<NoteRecord>(uid));
                                           return kSuccess;
                                         }));
  return cmd ? session.ProcessCommand(cmd) : kFailure;
}

class NoteUtilsView final : public View<INoteUtils> {
 public:
  using View::View;
  // Only builds the command. A reference without a database gives null at once, while a wrong
  // story or position shows up as kFailure when the command is processed.
  ICommand* InsertNoteCmd(const UIDRef& story, TextIndex at, const WideString& text) const override {
    IDataBase* db = story.GetDataBase();
    if (!db) return nullptr;
    Document* doc = &db->GetDocument();
    Session& session = doc->GetSession();
    const UID storyUid = story.GetUID();
    // Made without an action, because the action needs the command's own boss, which exists only
    // after this call.
    ICommand* cmd = MakeCommand(session, kClass_InsertNoteCmd, "InsertNote",
                                "insert note of " + std::to_string(text.Length()) + " units at " +
                                    std::to_string(at) + " in story " + std::to_string(storyUid),
                                nullptr);
    if (!cmd) return nullptr;
    auto* boss = dynamic_cast<CommandBoss*>(&cmd->GetBoss());
    // The text is captured as a UTF-16 copy, so the caller's string need not outlive this call.
    boss->SetAction([&session, doc, db, boss, storyUid, at, note = text.GetUTF16()] {
      const StoryRecord* s = doc->Data().Get<StoryRecord>(storyUid);
      // The position may equal the text's length, which appends: a story of 10 units takes 0 to
      // 10.
      if (!session.IsOpen(doc) || !s || at < 0 || static_cast<std::size_t>(at) > s->text.size()) return kFailure;
      // One anchor character goes into the story, and the note's text goes into its own record.
      // The remaining fields start empty or 0, to be set through SetNoteTimes and SetNoteAuthor.
      const UID uid = InsertAnchoredObject(doc->Edit(), storyUid, at, std::u16string(1, kNoteAnchor), kClass_Note,
                                           NoteRecord{note, {}, 0, 0});
      if (uid == kInvalidUID) return kFailure;
      // This is how the caller learns the new note's UID; on the failure paths above the list is
      // not filled.
      boss->Items() = UIDList(db, uid);
      return kSuccess;
    });
    return cmd;
  }
  ErrorCode SetNoteTimes(const UIDRef& note, const GlobalTime& created, const GlobalTime& modified) const override {
    // Both times change in one command, so neither can be set without the other.
    return ChangeNote(note, "times", [created, modified](NoteRecord& r) {
      r.created = created.Seconds();
      r.modified = modified.Seconds();
    });
  }
};

class NoteView final : public View<INote, ObjectBoss> {
 public:
  using View::View;
  WideString GetText() const override { return Record() ? WideString(Record()->text.ToUtf16()) : WideString(); }
  PMString GetAuthor() const override { return Record() ? PMString(Record()->author) : PMString(); }
  GlobalTime GetCreationTime() const override {
    // Without a record this is the time made from 0 seconds, the same as for a new note whose
    // times were not set.
    return GlobalTime::FromSeconds(Record() ? Record()->created : 0);
  }
  GlobalTime GetModificationTime() const override {
    return GlobalTime::FromSeconds(Record() ? Record()->modified : 0);
  }

 private:
  // Looked up on each call, so a getter sees what the last command wrote and no pointer is kept
  // across edits.
  const NoteRecord* Record() const { return Owner().Record<NoteRecord>(); }
};

}  // namespace

ErrorCode SetNoteAuthor(const UIDRef& note, const PMString& author) {
  return ChangeNote(note, "author", [text = author.GetUTF16()](NoteRecord& r) { r.author = text; });
}

void RegisterNoteViews(ClassRegistry& classes) {
  classes.Define<NoteUtilsView>(kClass_Utilities, kIID_NoteUtils);
  classes.Define<NoteView>(kClass_Note, kIID_Note);
}

}  // namespace host
