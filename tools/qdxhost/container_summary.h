#pragma once
// What a container holds, read back through the container reader: the
// stories of its main document, their paragraphs and text runs.
#include <cstdint>
#include <string>

struct ContainerSummary {
  std::uint32_t stories = 0;
  std::uint32_t paragraphs = 0;
  std::uint32_t textRuns = 0;
};

// Throws FilterException when the container cannot be read.
ContainerSummary SummarizeContainer(const std::string& path);
