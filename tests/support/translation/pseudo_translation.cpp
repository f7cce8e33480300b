/*
 * Rewrites a container into a new one for tests. RewriteContainer opens source and target, sends
 * the text-and-code storage through CopyCodeFile and then handles three private streams by name.
 * CopyCodeFile lists the streams, reads each one whole, lets the callbacks of ContainerRewrite
 * change the bytes and writes the result under the same name and number. PseudoTranslate is the
 * case with only a text function set, and Accented is a ready function for it.
 */
#include "tests/support/translation/pseudo_translation.h"

#include <memory>
#include <string>
#include <vector>

#include "container/cf_ole_out_storage.h"
#include "container/container_names.h"
#include "container/little_endian.h"
#include "container/ole_storage.h"
#include "container/ole_stream.h"
#include "import/reader/cf_ole_in_storage.h"
#include "container/filter_exception.h"

namespace qdxtest {

namespace {

// Collects the names during enumeration so that the streams are opened only after it has ended;
// returning true asks for the next one.
struct Names final : CF_EnumerableInStorage::IdentifierReceiver {
  std::vector<std::pair<std::string, std::uint32_t>> names;
  bool Receive(const char* name, std::uint32_t number) override {
    names.emplace_back(name, number);
    return true;
  }
};

std::string ReadAll(InStream& in) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    // A read may return less than the buffer holds; only a count of 0 ends the loop.
    const std::uint32_t got = in.Read(buffer, sizeof buffer);
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

// A "!1:Unicodes" stream: its type code (5) and then the units.
std::string TranslateUnits(const std::string& bytes, const TextFunction& translate) {
  // Too short for a type code, or of another type: the bytes go back untouched and translate is
  // not called.
  if (bytes.size() < 2 || GetU16(reinterpret_cast<const unsigned char*>(bytes.data())) != 5) return bytes;
  std::u16string text;
  // Units start after the two-byte code and only whole pairs are read: 6 bytes give 2 units.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(GetU16(reinterpret_cast<const unsigned char*>(bytes.data() + i))));
  const std::u16string out = translate(text);
  // The type code is kept, and the units after it may be more or fewer than before.
  std::string result = bytes.substr(0, 2);
  for (char16_t c : out) {
    unsigned char two[2];
    PutU16(two, c);
    result.append(reinterpret_cast<const char*>(two), 2);
  }
  return result;
}

// The code file copied stream by stream under the stored names (the
// folders' index streams among them), in one pass over its directory.
void CopyCodeFile(CF_EnumerableInStorage& in, CF_OLEOutStorage& out, const ContainerRewrite& rewrite) {
  Names streams;
  in.EnumerateStreams(streams);
  for (const auto& [name, number] : streams.names) {
    std::unique_ptr<CF_InStream> stream = in.OpenStream(name.c_str(), number);
    if (!stream) continue;
    std::string bytes = ReadAll(*stream);
    // The short name is what follows the last U+0001, or the whole name without one. It only
    // selects the callback; the copy is created under the full name.
    const std::size_t cut = name.rfind('\x01');
    const std::string shortName = cut == std::string::npos ? name : name.substr(cut + 1);
    if (shortName == "!1:Unicodes") {
      // Run text goes to the text function alone; the stream callback does not see it, even when
      // no text function is set.
      if (rewrite.text) bytes = TranslateUnits(bytes, rewrite.text);
    } else if (rewrite.stream) {
      rewrite.stream(shortName, bytes);
    }
    std::unique_ptr<CF_OutStream> copy = out.CreateStream(name.c_str(), number, 0);
    // An empty stream is still created and closed, so the copy has it too.
    if (!bytes.empty()) copy->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    copy->Close();
  }
}

void CopyStreamNamed(OLEStorage& from, OLEStorage& to, const char16_t* name) {
  try {
    // The source is opened and read before the target stream is created, so a failed open leaves
    // no empty stream behind.
    OLEStream in(from, name, kOleReadMode);
    const std::string bytes = ReadAll(in);
    OLEStream out(to, name, kOleCreateMode);
    if (!bytes.empty()) out.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  } catch (const FilterException&) {
    // a stream the container does not have is not made
  }
}

}  // namespace

void PseudoTranslate(const std::string& from, const std::string& to, const TextFunction& translate) {
  ContainerRewrite rewrite;
  rewrite.text = translate;
  RewriteContainer(from, to, rewrite);
}

void RewriteContainer(const std::string& from, const std::string& to, const ContainerRewrite& rewrite) {
  OLEStorage source(from.c_str(), kOleReadMode, nullptr);
  OLEStorage target(to.c_str(), kOleCreateMode, nullptr);
  {
    OLEStorage textAndCodeIn(source, kCF_TextAndCodeStorage, kOleReadMode);
    std::shared_ptr<CF_OLEInStorage> in = CF_OLEInStorage::Create(textAndCodeIn);
    OLEStorage textAndCode(target, kCF_TextAndCodeStorage, kOleCreateMode);
    std::shared_ptr<CF_OLEOutStorage> out = CF_OLEOutStorage::Create(textAndCode, false);
    CopyCodeFile(*in, *out, rewrite);
    // Finish has to come while the output storage and its parent are still alive; the end of the
    // block then releases both before the target is closed.
    out->Finish();
  }
  {
    OLEStorage privateStorage(source, kCF_PrivateStorage, kOleReadMode);
    OLEStorage* privateFrom = &privateStorage;
    OLEStorage privateTo(target, kCF_PrivateStorage, kOleCreateMode);
    for (const char16_t* name : {u"InDesignPlnVersion", u"InDesignPrivate", u"InDesignDocument"}) {
      // Three cases: a name not in the map is copied, one mapped to no value is left out, and one
      // mapped to bytes is written with them, even when they are empty. Map keys other than these
      // three names have no effect.
      auto it = rewrite.privateStreams.find(name);
      if (it == rewrite.privateStreams.end()) {
        CopyStreamNamed(*privateFrom, privateTo, name);
      } else if (it->second) {
        OLEStream out(privateTo, name, kOleCreateMode);
        if (!it->second->empty()) out.Write(it->second->data(), static_cast<std::uint32_t>(it->second->size()));
      }
    }
  }
  target.Close();
}

std::u16string Accented(const std::u16string& text) {
  // The two strings run in parallel: a letter's position in the first picks its replacement in the
  // second, so both must keep the same length and order.
  static const std::u16string plain = u"aeiouAEIOUcnyCNY";
  static const std::u16string accented = u"àéîõüÀÉÎÕÜçñýÇÑÝ";
  std::u16string out;
  bool inWord = false;
  auto endWord = [&] {
    if (inWord) out.push_back(u'~');
    inWord = false;
  };
  for (char16_t c : text) {
    // Only unaccented Latin letters make up words; an accented letter in the input ends the word,
    // so "né" becomes "ñ~é".
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!letter) {
      endWord();
      out.push_back(c);
      continue;
    }
    inWord = true;
    const std::size_t at = plain.find(c);
    // Consonants outside the table stay as they are but still count as part of the word: "Hi you"
    // gives "Hî~ ýõü~".
    out.push_back(at == std::u16string::npos ? c : accented[at]);
  }
  // Closes a word that runs to the end of the text, which no following unit has ended.
  endWord();
  return out;
}

}  // namespace qdxtest
