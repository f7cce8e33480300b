/*
 * Answers a plug-in's request for files or a folder from the session's answer provider instead of
 * a screen. One view serves both chooser classes, and the owner's class decides which kind is
 * asked for. A filter set beforehand stays in the view and goes out with each later request.
 */
#include "host/ui/choosers.h"

#include "host/core/class_registry.h"
#include "host/session/session.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

class FileChooser final : public View<IFileChooser> {
 public:
  using View::View;
  bool16 DoDialog(IPMUnknown*, SysFileList& files, bool16 allowMultiple, const PMString* title,
                  const PMString*) override {
    files.Clear();
    Session& session = Owner().GetSession();
    ChooserRequest request;
    request.kind = Owner().GetClass() == kClass_FolderChooser ? ChooserKind::kFolder : ChooserKind::kFiles;
    if (title) request.title = title->GetUTF16();
    request.filter = m_Filter;
    request.extension = m_Extension;
    const auto answer = session.Answers().Choose(request);
    const std::string what = std::string(request.kind == ChooserKind::kFolder ? "folder" : "file") +
                             " chooser \"" + win::Utf16ToUtf8(request.title) + "\"";
    // A missing answer and an empty list both count as a cancel; files was cleared above, so the
    // caller sees no old picks.
    if (!answer || answer->empty()) {
      session.Events().Add("chooser", what + ": cancelled");
      return kFalse;
    }
    for (const std::string& path : *answer) {
      files.Append(IDFile(path));
      // With three paths answered and allowMultiple off, files gets the first alone, and the log
      // omits "and more".
      if (!allowMultiple) break;
    }
    session.Events().Add("chooser", what + ": " + (*answer)[0] + (files.Length() > 1 ? " and more" : ""));
    return kTrue;
  }
  void AddFilter(const PMString& description, const PMString& extension) override {
    m_Filter = description.GetUTF16();
    m_Extension = extension.GetUTF16();
  }
  void SetOptions(std::uint32_t options) override { m_Options = options; }

 private:
  std::u16string m_Filter;
  std::u16string m_Extension;
  std::uint32_t m_Options = 0;
};

}  // namespace

void RegisterChooserViews(ClassRegistry& classes) {
  classes.Define<FileChooser>(kClass_FolderChooser, kIID_FileChooser);
  classes.Define<FileChooser>(kClass_OpenFileChooser, kIID_FileChooser);
}

}  // namespace host
