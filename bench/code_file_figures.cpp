// The code-file writer alone, on a tree shaped like an export's: per
// paragraph a folder of three text runs, each run a text stream, a style
// stream and an attribute bundle of two columns (12 data streams, 7 folders
// and so 7 index streams a paragraph; 40 paragraphs a story, 1,000 stories
// to a folder) against a floor measured in the same run: the same number of
// bytes written as one stored stream of the code file. Each figure is the
// median of three runs. Also the writer's largest memory: the peak resident
// size of a process of its own (this program in its worker mode) that writes
// the tree, less that of one that writes an empty code file, against the
// bytes the code file holds and per name. Files go to $QDX_BENCH_DIR
// (default /tmp) and are deleted afterwards; the writer's temporary file
// goes to $TMPDIR and is gone with it.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "container/cf_ole_out_storage.h"
#include "container/cf_out_folder.h"
#include "container/little_endian.h"
#include "container/ole_storage.h"
#include "container/ole_stream.h"

using qdxbench::Dir;
using qdxbench::Median;
using qdxbench::Now;

namespace {

constexpr int kRuns = 3;
constexpr int kParagraphsPerStory = 40;
constexpr int kStoriesPerSet = 1000;

struct Result {
  double seconds;
  std::uint64_t streams;
  std::uint64_t codeFileBytes;
};

void Put(CF_OutFolder& folder, const char* name, const std::vector<unsigned char>& bytes, std::uint64_t* streams) {
  auto stream = folder.CreateStream(name, 0, kCF_Choose);
  stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  stream->Close();
  ++*streams;
}

// The code file's size and its entry count (the header's first word: one a
// name here, index streams included).
std::pair<std::uint64_t, std::uint64_t> CodeFileSize(const std::string& path) {
  OLEStorage file(path.c_str(), kOleReadMode, nullptr);
  OLEStorage sub(file, u"QuillonTextAndCode", kOleReadMode);
  OLEStream code(sub, u"QuillonCodeFile", kOleReadMode);
  unsigned char head[4] = {};
  code.Read(head, 4);
  return {code.GetSize(), GetU32(head)};
}

Result WriteTree(const std::string& path, int paragraphs) {
  const std::vector<unsigned char> text(200, 'a'), style(6, 's'), column(6, 'c');
  std::uint64_t streams = 0;
  const double t = Now();
  OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
  {
    OLEStorage sub(file, u"QuillonTextAndCode", kOleCreateMode);
    auto storage = CF_OLEOutStorage::Create(sub, false);
    auto root = CreateRootFolder(storage);
    const int stories = (paragraphs + kParagraphsPerStory - 1) / kParagraphsPerStory;
    for (int set = 0; set * kStoriesPerSet < stories; ++set) {
      auto storySet = root->CreateFolder("StoriesSet/", static_cast<std::uint32_t>(set));
      for (int s = set * kStoriesPerSet; s < std::min(stories, (set + 1) * kStoriesPerSet); ++s) {
        auto story = storySet->CreateFolder("Story[]/", static_cast<std::uint32_t>(s));
        for (int p = 0; p < kParagraphsPerStory && s * kParagraphsPerStory + p < paragraphs; ++p) {
          auto paragraph = story->CreateFolder("Paragraph[]/", static_cast<std::uint32_t>(p));
          for (std::uint32_t r = 0; r < 3; ++r) {
            auto run = paragraph->CreateFolder("TextRun[]/", r);
            Put(*run, "!1:Unicodes", text, &streams);
            Put(*run, "StyleRef", style, &streams);
            auto attrs = run->CreateFolder("Attrs{}", 0);
            Put(*attrs, "m_NameRef", column, &streams);
            Put(*attrs, "m_ValueRef", column, &streams);
            attrs->Close();
            run->Close();
          }
          paragraph->Close();
        }
        story->Close();
      }
      storySet->Close();
    }
    root->Close();
    storage->Finish();
  }
  file.Close();
  return {Now() - t, streams, 0};
}

double WriteOneStream(const std::string& path, std::uint64_t bytes) {
  const std::vector<unsigned char> piece(4096, 'a');
  const double t = Now();
  OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
  {
    OLEStorage sub(file, u"QuillonTextAndCode", kOleCreateMode);
    auto storage = CF_OLEOutStorage::Create(sub, false);
    auto stream = storage->CreateStream("story", 0, kCF_Store);
    for (std::uint64_t done = 0; done < bytes; done += piece.size()) {
      const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(piece.size(), bytes - done));
      stream->Write(piece.data(), n);
    }
    stream->Close();
    storage->Finish();
  }
  file.Close();
  return Now() - t;
}

// Worker: writes the tree once and prints its peak resident size.
int PeakWorker(int paragraphs, const char* path) {
  WriteTree(path, paragraphs);
  std::printf("%.0f\n", qdxbench::PeakResidentBytes());
  return 0;
}

double MeasurePeak(int paragraphs, const std::string& path) {
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const std::string command = "'" + self + "' --peak " + std::to_string(paragraphs) + " '" + path + "'";
  FILE* p = ::popen(command.c_str(), "r");
  double peak = 0;
  if (!p || std::fscanf(p, "%lf", &peak) != 1 || ::pclose(p) != 0) {
    std::fprintf(stderr, "code_file_figures: the peak memory worker failed\n");
    std::exit(1);
  }
  return peak;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--peak") return PeakWorker(std::atoi(argv[2]), argv[3]);
  std::vector<int> sizes = {10000, 40000, 100000};
  if (argc > 1) {
    sizes.clear();
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  }
  const std::string stem = Dir() + "/qdx-code-file-bench-" + std::to_string(::getpid());
  std::printf("code-file writer on an export-shaped tree (median of %d runs) against one stream of the same bytes\n",
              kRuns);
  std::printf("%12s %10s %10s %12s %10s %10s %8s %12s %12s %10s %10s\n", "paragraphs", "data strm", "names",
              "code file MB", "tree ms", "floor ms", "ratio", "ns/stream", "peak MB", "x bytes", "B/name");
  double firstPerStream = 0, lastPerStream = 0;
  for (const int paragraphs : sizes) {
    const std::string tree = stem + "-tree.qdx", floor = stem + "-floor.qdx";
    Result measured = WriteTree(tree, paragraphs);
    const auto [codeFileBytes, names] = CodeFileSize(tree);
    measured.codeFileBytes = codeFileBytes;
    const double peak = MeasurePeak(paragraphs, tree) - MeasurePeak(0, tree);
    std::vector<double> trees, floors;
    for (int run = 0; run < kRuns; ++run) {
      trees.push_back(WriteTree(tree, paragraphs).seconds);
      floors.push_back(WriteOneStream(floor, measured.codeFileBytes));
    }
    const double t = Median(trees), f = Median(floors);
    const double perStream = t / static_cast<double>(measured.streams) * 1e9;
    if (firstPerStream == 0) firstPerStream = perStream;
    lastPerStream = perStream;
    std::printf("%12d %10llu %10llu %12.1f %10.1f %10.1f %7.2fx %12.1f %12.1f %9.2fx %10.1f\n", paragraphs,
                static_cast<unsigned long long>(measured.streams), static_cast<unsigned long long>(names),
                static_cast<double>(measured.codeFileBytes) / 1e6, t * 1e3, f * 1e3, t / f, perStream, peak / 1e6,
                peak / static_cast<double>(measured.codeFileBytes), peak / static_cast<double>(names));
    std::fflush(stdout);
    std::filesystem::remove(tree);
    std::filesystem::remove(floor);
  }
  std::printf("time per stream from the smallest to the largest tree: x%.2f (%s)\n", lastPerStream / firstPerStream,
              lastPerStream / firstPerStream < 1.5 ? "flat: linear" : "growing: not linear");
  return 0;
}
