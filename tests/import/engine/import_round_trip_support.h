#pragma once
// Round trips of the import: a document exported by the loaded Dexport, its
// container pseudo-translated, and the translation opened through the host's
// open-file command, which hands it to Dimport. The text the import must
// write is read from the translated container itself.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/core/uid_ref.h"
#include "host/document/document.h"
#include "tests/support/host_fixture.h"
#include "tests/support/translation/pseudo_translation.h"

namespace importtest {

class RoundTrip : public hosttest::HostFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Exports doc to "<dir>/<name>.qdx"; its path.
  std::string Export(host::Document& doc, const std::string& name = "source");
  // The pseudo-translation of a container, as "<dir>/<name>.qdx".
  std::string Translate(const std::string& container, const qdxtest::TextFunction& fn,
                        const std::string& name = "translated");
  // Opens the file through the open-file command; the opened document or null.
  host::Document* Open(const std::string& file);

  // Per story of "Document[]/" #0, the text its paragraphs' runs give.
  static std::vector<std::u16string> ContainerTexts(const std::string& container);
  // Per story of "Document[]/" #0, its number of "Paragraph[]/" items.
  static std::vector<std::uint32_t> ContainerParagraphs(const std::string& container);
  // The stories' own texts, without the characters objects stand on.
  static std::vector<std::u16string> DocumentTexts(const host::Document& doc);
  // Files in the temporary folder and beside the containers.
  std::vector<std::string> TempFiles() const;
  std::vector<std::string> DirFiles() const;

  std::filesystem::path m_Dir;
  std::filesystem::path m_Temp;
  std::string m_OldTemp;
  bool m_HadTemp = false;
};

}  // namespace importtest
