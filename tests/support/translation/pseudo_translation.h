#pragma once
// A translation for tests: a container rewritten stream by stream, with the
// text of every run ("!1:Unicodes") replaced by a function of it and
// everything else (the other streams, the folders and their numbering, the
// private data and the embedded document) copied as it is.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace qdxtest {

using TextFunction = std::function<std::u16string(const std::u16string&)>;

// Reads the container at `from` through the reader and writes the
// translated one at `to`. Throws FilterException on a damaged container.
void PseudoTranslate(const std::string& from, const std::string& to, const TextFunction& translate);

// The same with more changes, for containers a test damages on purpose.
struct ContainerRewrite {
  TextFunction text;  // of every "!1:Unicodes"; none keeps it
  // Every other stream of the code file, by its short name, may be changed.
  std::function<void(const std::string& name, std::string& bytes)> stream;
  // Streams of "QuillonPluginPrivateData" by name: new bytes, or none to leave
  // the stream out; the others are copied.
  std::map<std::u16string, std::optional<std::string>> privateStreams;
};
void RewriteContainer(const std::string& from, const std::string& to, const ContainerRewrite& rewrite);

// The usual pseudo-translation: every Latin letter accented (a -> à, e ->
// é, ...) and every word lengthened by "~"; tabs, returns, digits and every
// other unit kept. A run's final U+000D stays final.
std::u16string Accented(const std::u16string& text);

}  // namespace qdxtest
