#pragma once
// Notes in text. A note is an object of class kClass_Note owned by one
// anchor character (U+FEFF) of its story and holds its own text, author and
// creation and modification times. The note utilities: 0xBB18 inserts a
// note and sets its times; the author is set through 0xBF1D (the XML
// element utilities, which also carry this note role).
#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/text/text_types.h"
#include "host/values/base_types.h"
#include "host/values/global_time.h"
#include "host/values/pm_string.h"

class ICommand;

inline constexpr char16_t kNoteAnchor = u'\uFEFF';

// 0xBB18
class INoteUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_NoteUtils;
  // A command, with a reference the caller releases, inserting at `at` of
  // the story one anchor owned by a new note holding `text`; after it runs
  // its item list holds the note. It fails for a range outside the story.
  virtual ICommand* InsertNoteCmd(const UIDRef& story, TextIndex at, const WideString& text) const = 0;
  // Sets the note's creation and modification times, through a command.
  virtual ErrorCode SetNoteTimes(const UIDRef& note, const GlobalTime& created, const GlobalTime& modified) const = 0;
};

// On a note.
class INote : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Note;
  virtual WideString GetText() const = 0;
  virtual PMString GetAuthor() const = 0;
  virtual GlobalTime GetCreationTime() const = 0;
  virtual GlobalTime GetModificationTime() const = 0;
};

namespace host {
class Document;
// The note command behind the utilities: sets a note's author (0xBF1D).
ErrorCode SetNoteAuthor(const UIDRef& note, const PMString& author);
}  // namespace host
