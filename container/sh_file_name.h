#pragma once
// A file name held as parts: drive, folder (as given, separators kept), base
// name, extension (without '.'). The composing getters build the path into
// one output buffer whose text stays valid until the next composing call.
// Paths use '/' as their separator; a drive is only ever set explicitly and,
// when set, composes as "x:" in front.
#include <string>

#include "container/char_buffer.h"

class sh_FileName {
 public:
  sh_FileName() = default;
  sh_FileName(const sh_FileName&) = default;
  sh_FileName& operator=(const sh_FileName&) = default;
  virtual ~sh_FileName() = default;

  virtual const char* GetDrive();
  virtual const char* GetDirectory();
  virtual const char* GetBaseName();
  virtual const char* GetExtension();
  // Drive and ':', the folder with a '/' in front unless it starts with '/'
  // or '.', and a '/' at the end when the result is not empty.
  virtual const char* GetFolder();
  // Base name, then '.' and the extension when there is one.
  virtual const char* GetFileName();
  virtual const char* GetFullPath();

  virtual void SetDrive(const char* drive);
  virtual void SetDirectory(const char* directory);
  virtual void SetBaseName(const char* baseName);
  virtual void SetExtension(const char* extension);
  // Splits a path; parts it does not contain keep their values (no '/':
  // the folder stays; no '.' in the last component: the extension stays).
  virtual void SetPath(const char* path);

  // Creates a new empty file in the temporary folder, named from prefix
  // (null: "tmp"), and takes its path. The file stays: its owner deletes it.
  virtual void CreateTempName(const char* prefix);
  // Sets the base name to prefix (null: "tmp") + the first process-wide
  // counter value in hexadecimal under which no file exists; the counter is
  // not advanced past a free name.
  virtual void FindFreeName(const char* prefix);
  // As CreateTempName, in this name's own folder.
  virtual void CreateTempFile(const char* prefix);

 private:
  void ComposeFolder();
  void ComposeFileName();
  void TakeCreatedFile(const std::string& folder, const char* prefix);

  CharBuffer m_Drive;
  CharBuffer m_Dir;
  CharBuffer m_BaseName;
  CharBuffer m_Extension;
  CharBuffer m_Composed;
};
