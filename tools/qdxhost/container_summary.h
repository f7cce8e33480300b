#pragma once
// What a container holds, read back through the container reader: the
// stories of its main document, their paragraphs and text runs, and the
// objects in text found anywhere in the book (in the stories and in the
// objects pool).
#include <cstdint>
#include <string>

struct ContainerSummary {
  std::uint32_t stories = 0;
  std::uint32_t paragraphs = 0;
  std::uint32_t textRuns = 0;
  std::uint32_t tables = 0;       // table placeholders
  std::uint32_t footnotes = 0;    // footnote placeholders
  std::uint32_t endnotes = 0;     // endnote placeholders naming an endnote
  std::uint32_t indexMarks = 0;   // index placeholders
  std::uint32_t links = 0;        // opening points of hyperlinks and cross-references
  std::uint32_t bookmarks = 0;    // opening points of bookmarks
  std::uint32_t variables = 0;    // declarations in "TextVariablesSet/"
  std::uint32_t variableRuns = 0; // instances in the text
  std::uint32_t conditionalRuns = 0;  // runs under conditions
};

// Throws FilterException when the container cannot be read.
ContainerSummary SummarizeContainer(const std::string& path);
