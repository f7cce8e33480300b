// document_format.md is the schema people write documents by hand from:
// every kind the reader accepts and every member it reads must be in it.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/document/document_fields.h"
#include "host/document/document_kinds.h"

namespace {

using namespace host;

// Strips optional and vector wrappers, nested ones too, by inheriting from the Element of what
// they hold: an optional vector of T ends at T.
template <class T>
struct Element {
  using type = T;
};
template <class T>
struct Element<std::optional<T>> : Element<T> {};
template <class T>
struct Element<std::vector<T>> : Element<T> {};

// Declared without a body because it is used just inside decltype, where it yields the member type
// M of a field.
template <class S, class M>
M MemberOf(const json::Field<S, M>&);

// The member names of S, and those of the records inside its members.
template <class S>
void Members(std::set<std::string>& own, std::set<std::string>& nested) {
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              own.insert(field.name);
              using T = typename Element<decltype(MemberOf(field))>::type;
              // The recursion passes nested for both sets, so names from the second level down all
              // land there, and own keeps the names of S alone.
              if constexpr (json::HasFields<T>) Members<T>(nested, nested);
            }(),
            ...);
      },
      json::FieldList<S>::Get());
}

// Words inside `backticks`.
std::set<std::string> CodeWords(const std::string& text) {
  std::set<std::string> words;
  bool inCode = false;
  std::string word;
  auto flush = [&] {
    // Words that begin with a digit are dropped, so a value such as 0x24F in code marks does not
    // count as a name.
    if (!word.empty() && !std::isdigit(static_cast<unsigned char>(word[0]))) words.insert(word);
    word.clear();
  };
  for (char c : text) {
    if (c == '`') {
      flush();
      inCode = !inCode;
    } else if (inCode && (std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
      word += c;
    } else {
      flush();
    }
  }
  return words;
}

std::string FormatText() {
  // A file that cannot be opened gives an empty text, which the test asserts against before it
  // checks the kinds.
  std::ifstream in(std::string(QDX_SOURCE_DIR) + "/host/document/document_format.md");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The code words of the table rows whose first cell names `kind`.
std::set<std::string> RowWords(const std::string& text, const std::string& kind) {
  std::set<std::string> words;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| ", 0) != 0) continue;
    // Starts after the opening bar and space, so the bar found is the one that ends the first
    // cell. A kind mentioned in a later cell does not select the row. Rows that share a kind are
    // merged.
    const std::size_t bar = line.find('|', 2);
    if (bar == std::string::npos || !CodeWords(line.substr(0, bar)).count(kind)) continue;
    const std::set<std::string> row = CodeWords(line);
    words.insert(row.begin(), row.end());
  }
  return words;
}

template <std::size_t... I>
void CheckEveryKind(const std::string& text, std::index_sequence<I...>) {
  const std::set<std::string> all = CodeWords(text);
  (
      [&] {
        using R = RecordKindAt<I>;
        const std::string kind(KindTraits<R>::kName);
        const std::set<std::string> row = RowWords(text, kind);
        EXPECT_FALSE(row.empty()) << "no row for the kind " << kind;
        std::set<std::string> own, nested;
        Members<R>(own, nested);
        // A kind's own members must stand in its row. Those of records inside it may be described
        // elsewhere, so they are looked for among all the code words.
        for (const std::string& member : own) EXPECT_TRUE(row.count(member)) << kind << ": " << member;
        for (const std::string& member : nested) EXPECT_TRUE(all.count(member)) << kind << " (inside): " << member;
      }(),
      ...);
}

TEST(DocumentFormat, DocumentsEveryKindAndMember) {
  const std::string text = FormatText();
  ASSERT_FALSE(text.empty());
  CheckEveryKind(text, std::make_index_sequence<kRecordKinds>());
}

}  // namespace
