// The export of generated documents (1,000, 10,000, 40,000 and 100,000 paragraphs of
// about 100 UTF-16 units, 40 paragraphs a story, a story a page; in every
// story a footnote, an index mark with a sort text, a text variable and a
// hyperlink) against a
// floor measured in the same run: writing the same container bytes without
// the walk (every logical stream of the exported code file written again
// through the code-file writer, the document copy deflated at the same level
// and the private data, into a new compound file). The host's composition,
// done once per document, is timed apart. An export is timed as the export
// provider and the batch runs ask for it: the container into the host's
// stream, no target file beside it. The machine is shared, so export
// and floor are timed in pairs, one right after the other, and the ratio is
// the median of the pairs' ratios (a burst of load lands on both of a pair);
// the times shown are the medians of each. Beside it the same ratio of the
// CPU time each took (this thread's), which load on other cores hardly moves. Files go to $QDX_BENCH_DIR
// (default /tmp) and are deleted afterwards. QDX_BENCH_LARGE=1 adds a
// document of 300,000 paragraphs (a few minutes more), sizes given as
// arguments replace the default ones.
// Peak memory is taken per size in a process of its own (this program in its
// worker mode): its largest resident size once the document is open and once
// it is exported, against the document file's size; the worker writes the
// container through the host's lazy file stream, as the export provider does.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "container/byte_streams.h"
#include "container/cf_ole_out_storage.h"
#include "container/container_names.h"
#include "container/lz_out_stream.h"
#include "container/ole_storage.h"
#include "container/ole_stream.h"
#include "export/walk/quillon_text_export.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/layout/composition_interfaces.h"
#include "host/session/pm_stream.h"
#include "host/session/session.h"
#include "host/text/text_model.h"
#include "import/reader/cf_ole_in_storage.h"

using qdxbench::Dir;
using qdxbench::Median;
using qdxbench::Now;
using qdxbench::PeakResidentBytes;

namespace {

constexpr int kRuns = 3;   // opening and saving the document
constexpr int kPairs = 5;  // export and floor, interleaved
constexpr int kParagraphsPerStory = 40;

double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A document of `paragraphs` paragraphs in the runtime's document format.
std::string Generate(int paragraphs) {
  const int stories = (paragraphs + kParagraphsPerStory - 1) / kParagraphsPerStory;
  std::string objects;
  auto add = [&](const std::string& o) {
    if (!objects.empty()) objects += ",\n";
    objects += o;
  };
  std::string storyList, spreadList, linkList;
  const int firstStory = 100, firstFrame = firstStory + stories, firstSpread = firstFrame + stories,
            firstPage = firstSpread + stories, firstObject = firstPage + stories;
  // Per story: a footnote, an index mark, a variable instance, a hyperlink.
  constexpr int kObjects = 4;
  auto storyLength = [&](int s) { return std::min(kParagraphsPerStory, paragraphs - s * kParagraphsPerStory); };
  for (int s = 0; s < stories; ++s) {
    storyList += (s ? "," : "") + std::to_string(firstStory + s);
    spreadList += (s ? "," : "") + std::to_string(firstSpread + s);
    if (storyLength(s) > 3) linkList += (linkList.empty() ? "" : ",") + std::to_string(firstObject + s * kObjects + 3);
  }
  add(R"({"uid": 1, "kind": "document", "stories": [)" + storyList +
      R"(], "paragraph_styles": 2, "character_styles": 3, "text_variables": [10], "hyperlink_sources": [)" + linkList +
      R"(], "layers": [9], "spreads": [)" + spreadList + "]}");
  add(R"({"uid": 2, "kind": "style_group", "name": "Paragraph Styles", "children": [4, 5]})");
  add(R"({"uid": 3, "kind": "style_group", "name": "Character Styles", "children": [6, 7]})");
  add(R"({"uid": 4, "kind": "paragraph_style", "name": "[No Paragraph Style]"})");
  add(R"({"uid": 5, "kind": "paragraph_style", "name": "Body", "based_on": 4})");
  add(R"({"uid": 6, "kind": "character_style", "name": "[None]"})");
  add(R"({"uid": 7, "kind": "character_style", "name": "Emphasis"})");
  add(R"({"uid": 9, "kind": "layer", "name": "Layer 1"})");
  add(R"({"uid": 10, "kind": "text_variable", "name": "Town", "type": "0xCAA3", "custom_text": "Porthaven"})");
  // 100 units: three style runs, a tab, the paragraph end; the first three
  // paragraphs of a story carry an anchor after `a`.
  const std::string a = "The harbour master opens the gates at dawn and ";
  const std::string b = "every ferry";
  const std::string c = "\\tleaves the quay before the tide turns, on time.";
  const std::string note = "\\u0004\\tA note on the tides.\\r";
  constexpr int kNoteUnits = 23;
  const int units = static_cast<int>(a.size() + b.size() + (c.size() - 1) + 1);
  std::string later;  // the objects in text, after the pages in UID order
  auto addLater = [&](const std::string& o) { later += ",\n" + o; };
  for (int s = 0; s < stories; ++s) {
    const int n = storyLength(s);
    const int base = firstObject + s * kObjects;
    const int story = firstStory + s;
    std::string text, charRuns, items;
    int at = 0;
    for (int p = 0; p < n; ++p) {
      const int extra = p < 3 ? 1 : 0;
      if (p < 3) {
        static const char* const kClass[] = {"0x24F", "0x13006", "0xCA64"};
        static const char* const kChar[] = {"\\u0004", "\\uFEFF", "\\u0018"};
        items += std::string(items.empty() ? "" : ",") + R"({"at": )" + std::to_string(at + static_cast<int>(a.size())) +
                 R"(, "uid": )" + std::to_string(base + p) + R"(, "class": ")" + kClass[p] + R"("})";
        text += a + kChar[p] + b + c + "\\r";
      } else {
        text += a + b + c + "\\r";
      }
      if (p == 3) {
        const int start = at + static_cast<int>(a.size());
        addLater(R"({"uid": )" + std::to_string(base + 3) + R"(, "kind": "hyperlink_source", "story": )" +
                 std::to_string(story) + R"(, "start": )" + std::to_string(start) + R"(, "end": )" +
                 std::to_string(start + static_cast<int>(b.size())) + R"(, "name": "Ferries"})");
      }
      const std::size_t firstRun = a.size() + static_cast<std::size_t>(extra);
      charRuns += std::string(p ? "," : "") + R"({"length": )" + std::to_string(firstRun) + R"(, "style": 6},)" +
                  R"({"length": )" + std::to_string(b.size()) + R"(, "style": 7},)" + R"({"length": )" +
                  std::to_string(c.size()) + R"(, "style": 6})";
      at += units + extra;
    }
    const int own = at;
    text += note;
    charRuns += R"(,{"length": )" + std::to_string(kNoteUnits) + R"(, "style": 6})";
    // The hyperlink (base + 3) was added above when the story has one.
    const std::string link = n > 3 ? later.substr(later.rfind(",\n")) : std::string();
    if (n > 3) later.erase(later.rfind(",\n"));
    addLater(R"({"uid": )" + std::to_string(base) + R"(, "kind": "footnote", "story": )" + std::to_string(story) + "}");
    addLater(R"({"uid": )" + std::to_string(base + 1) +
             R"(, "kind": "index_mark", "levels": [{"display": "Tide", "sort": "T"}]})");
    addLater(R"({"uid": )" + std::to_string(base + 2) +
             R"(, "kind": "variable_instance", "variable_name": "Town", "current_text": "Porthaven"})");
    later += link;
    add(R"({"uid": )" + std::to_string(story) + R"(, "kind": "story", "text": ")" + text + R"(", "own_length": )" +
        std::to_string(own) + R"(, "paragraph_runs": [{"length": )" + std::to_string(own) +
        R"(, "style": 5}, {"length": )" + std::to_string(kNoteUnits) + R"(, "style": 5}], "character_runs": [)" +
        charRuns + R"(], "owned_items": [)" + items + R"(], "threads": [{"owner": )" + std::to_string(base) +
        R"(, "key": 0, "start": )" + std::to_string(own) + R"(, "length": )" + std::to_string(kNoteUnits) +
        R"(}], "frames": [)" + std::to_string(firstFrame + s) + "]}");
  }
  // Frames, spreads and pages: UIDs in order after the stories.
  for (int s = 0; s < stories; ++s) {
    const std::string y = std::to_string(s * 1000.0);
    add(R"({"uid": )" + std::to_string(firstFrame + s) + R"(, "kind": "frame", "class": "0x7F000119", "story": )" +
        std::to_string(firstStory + s) + R"(, "bounds": [36.0, 36.0, 576.0, 756.0], "transform": [1.0, 0.0, 0.0, 1.0, 0.0, )" +
        y + R"(], "layer": 9, "page": )" + std::to_string(firstPage + s) + "}");
  }
  for (int s = 0; s < stories; ++s) {
    const std::string y = std::to_string(s * 1000.0);
    add(R"({"uid": )" + std::to_string(firstSpread + s) + R"(, "kind": "spread", "pages": [)" +
        std::to_string(firstPage + s) + R"(], "transform": [1.0, 0.0, 0.0, 1.0, 0.0, )" + y + "]}");
  }
  for (int s = 0; s < stories; ++s) {
    const std::string y = std::to_string(s * 1000.0);
    add(R"({"uid": )" + std::to_string(firstPage + s) + R"(, "kind": "page", "spread": )" +
        std::to_string(firstSpread + s) + R"(, "bounds": [0.0, 0.0, 612.0, 792.0], "transform": [1.0, 0.0, 0.0, 1.0, 0.0, )" +
        y + "]}");
  }
  return R"({"format": "qdxhost-document", "version": 1, "root": 1, "next_uid": )" +
         std::to_string(firstObject + stories * kObjects) + ",\n\"objects\": [\n" + objects + later + "\n]}\n";
}

struct Stream {
  std::string name;
  std::uint32_t number;
  std::vector<unsigned char> bytes;
};

std::vector<unsigned char> ReadAll(InStream& in) {
  std::vector<unsigned char> bytes;
  unsigned char buffer[65536];
  for (;;) {
    const std::uint32_t n = in.Read(buffer, sizeof buffer);
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (n < sizeof buffer) break;
  }
  return bytes;
}

// Every logical stream of the container's code file, by its stored name.
std::vector<Stream> CodeFileStreams(const std::string& container) {
  OLEStorage file(container.c_str(), kOleReadMode, nullptr);
  OLEStorage textAndCode(file, kCF_TextAndCodeStorage, kOleReadMode);
  auto storage = CF_OLEInStorage::Create(textAndCode);
  struct Names final : CF_EnumerableInStorage::IdentifierReceiver {
    bool Receive(const char* name, std::uint32_t number) override {
      names.emplace_back(name, number);
      return true;
    }
    std::vector<std::pair<std::string, std::uint32_t>> names;
  } names;
  storage->EnumerateStreams(names);
  std::vector<Stream> streams;
  for (auto& [name, number] : names.names) {
    auto in = storage->OpenStream(name.c_str(), number);
    streams.push_back({name, number, ReadAll(*in)});
  }
  return streams;
}

// Not inlined, so a profile can single it out.
[[gnu::noinline]] void WriteFloor(const std::string& path, const std::vector<Stream>& streams,
                                  const std::vector<unsigned char>& copy,
                                  const std::vector<unsigned char>& privateData) {
  OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
  {
    OLEStorage textAndCode(file, kCF_TextAndCodeStorage, kOleCreateMode);
    auto code = CF_OLEOutStorage::Create(textAndCode, false);
    for (const Stream& s : streams) {
      auto out = code->CreateStream(s.name.c_str(), s.number, 0);
      if (!s.bytes.empty()) out->Write(s.bytes.data(), static_cast<std::uint32_t>(s.bytes.size()));
      out->Close();
    }
    code->Finish();
    OLEStorage privateStorage(file, kCF_PrivateStorage, kOleCreateMode);
    OLEStream embedded(privateStorage, u"InDesignDocument", kOleCreateMode);
    auto deflated = LZ_OutStream::Create(&embedded, -1, 15, 8);
    deflated->Write(copy.data(), static_cast<std::uint32_t>(copy.size()));
    deflated->Finish();
    OLEStream data(privateStorage, u"InDesignPrivate", kOleCreateMode);
    data.Write(privateData.data(), static_cast<std::uint32_t>(privateData.size()));
  }
  file.Close();
}

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Figure {
  int paragraphs;
  double compose, exportTime, floor;
  double ratio = 0;     // the median of the pairs' ratios
  double cpuRatio = 0;  // the same of their CPU times
  double exportCpu = 0;  // the median CPU time of an export
  double open = 0, save = 0;  // the host's document file: opening it, saving a copy
  double documentBytes = 0, openPeak = 0, exportPeak = 0;  // bytes
};

// Worker: opens the document, exports it once and prints its peak resident
// size after each.
int PeakWorker(const char* docPath, const char* target) {
  host::Session session;
  host::Document* doc = session.OpenDocument(IDFile(docPath));
  if (!doc) return 1;
  const double opened = PeakResidentBytes();
  IDataBase* db = doc->GetDataBase();
  InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
  {
    // As the export provider does: the container goes to the file through
    // the host's lazy file stream, not into memory.
    constexpr std::uint32_t kAnyFourCC = 0x3F3F3F3F;  // '????'
    InterfacePtr<IPMStream> stream(StreamUtil::CreateFileStreamWriteLazy(IDFile(target), 10, kAnyFourCC, kAnyFourCC));
    QuillonTextExport job{stream.get(), document.get(), 130};
    if (!stream || !job.Export(IDFile())) return 1;
  }
  std::printf("%.0f %.0f\n", opened, PeakResidentBytes());
  return 0;
}

void MeasurePeak(const std::string& docPath, const std::string& target, Figure* f) {
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const std::string command = "'" + self + "' --peak '" + docPath + "' '" + target + "'";
  FILE* p = ::popen(command.c_str(), "r");
  if (!p || std::fscanf(p, "%lf %lf", &f->openPeak, &f->exportPeak) != 2 || ::pclose(p) != 0) {
    std::fprintf(stderr, "export_figures: the peak memory worker failed\n");
    std::exit(1);
  }
  f->documentBytes = static_cast<double>(std::filesystem::file_size(docPath));
}

Figure Measure(int paragraphs) {
  const std::string dir = Dir();
  // The process ID keeps two benches run at once out of each other's files.
  const std::string stem = dir + "/qdx-bench-" + std::to_string(::getpid()) + "-" + std::to_string(paragraphs);
  const std::string docPath = stem + ".indd";
  const std::string target = stem + ".qdx";
  const std::string floorPath = stem + "-floor.qdx";
  const std::string copyPath = stem + "-copy.indd";
  std::ofstream(docPath, std::ios::binary | std::ios::trunc) << Generate(paragraphs);

  Figure f{paragraphs, 0, 0, 0};
  MeasurePeak(docPath, target, &f);
  {
    std::vector<double> opens;
    for (int run = 0; run < kRuns; ++run) {
      host::Session other;
      const double t = Now();
      host::Document* opened = other.OpenDocument(IDFile(docPath));
      opens.push_back(Now() - t);
      if (opened) other.CloseDocument(*opened);
    }
    f.open = Median(opens);
  }
  host::Session session;
  host::Document* doc = session.OpenDocument(IDFile(docPath));
  if (!doc) {
    std::fprintf(stderr, "export_figures: the generated document does not open\n");
    std::exit(1);
  }
  IDataBase* db = doc->GetDataBase();
  InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);

  // Composition: the first position asked of each story composes it.
  {
    const double t = Now();
    InterfacePtr<IStoryList> stories(db, db->GetRootUID(), kIID_StoryList);
    auto positions = UtilsBoss::Query<ICharPositionUtils>();
    for (std::int32_t i = 0; i < stories->GetStoryCount(); ++i) {
      InterfacePtr<ITextModel> model(stories->GetNthStoryUIDRef(i), kIID_TextModel);
      PMPoint point;
      std::int32_t frame = -1;
      positions->GetCharPosition(&point, model.get(), RangeData(0, 1), &frame);
    }
    f.compose = Now() - t;
  }

  double cpu = 0;  // the CPU time of the last export or floor
  // The export into the host's stream alone, as the export provider and the
  // batch runs ask for it; with a target (the first, uncounted export, whose
  // container gives the floor its streams) the driver also copies it there.
  auto exportOnce = [&](const IDFile& to) {
    auto sink = std::make_shared<std::vector<std::uint8_t>>();
    InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamWrite(sink));
    QuillonTextExport job{stream.get(), document.get(), 130};
    const double c = CpuNow();
    const double t = Now();
    if (!job.Export(to)) {
      std::fprintf(stderr, "export_figures: the export failed\n");
      std::exit(1);
    }
    const double elapsed = Now() - t;
    cpu = CpuNow() - c;
    return elapsed;
  };
  // The first export gives the floor its streams; it is not counted.
  exportOnce(IDFile(target));

  const std::vector<Stream> streams = CodeFileStreams(target);
  {
    std::vector<double> saves;
    for (int run = 0; run < kRuns; ++run) {
      const double t = Now();
      document->SaveACopy(IDFile(copyPath));
      saves.push_back(Now() - t);
    }
    f.save = Median(saves);
  }
  const std::vector<unsigned char> copy = FileBytes(copyPath);
  std::vector<unsigned char> privateData;
  {
    OLEStorage file(target.c_str(), kOleReadMode, nullptr);
    OLEStorage privateStorage(file, kCF_PrivateStorage, kOleReadMode);
    OLEStream in(privateStorage, u"InDesignPrivate", kOleReadMode);
    privateData = ReadAll(in);
  }
  std::vector<double> exports, floors, ratios, cpuRatios, exportCpus;
  for (int pair = 0; pair < kPairs; ++pair) {
    exports.push_back(exportOnce(IDFile()));
    const double exportCpu = cpu;
    exportCpus.push_back(cpu);
    const double c = CpuNow();
    const double t = Now();
    WriteFloor(floorPath, streams, copy, privateData);
    floors.push_back(Now() - t);
    ratios.push_back(exports.back() / floors.back());
    cpuRatios.push_back(exportCpu / (CpuNow() - c));
  }
  f.exportTime = Median(exports);
  f.floor = Median(floors);
  f.ratio = Median(ratios);
  f.cpuRatio = Median(cpuRatios);
  f.exportCpu = Median(exportCpus);
  for (const std::string& p : {docPath, target, floorPath, copyPath}) std::filesystem::remove(p);
  return f;
}

// A size from the command line: a whole number of paragraphs, at least 1
// (a size of 0 would divide by zero in every figure).
int Usage(FILE* to, int status) {
  std::fprintf(to,
               "usage: export_figures [PARAGRAPHS...]   the figures for these sizes (default 1000 10000 40000 100000;\n"
               "                                        QDX_BENCH_LARGE=1 adds 300000)\n"
               "       export_figures --generate PARAGRAPHS FILE   only write the generated document\n");
  return status;
}

int NotACount(const char* text) {
  std::fprintf(stderr, "export_figures: '%s' is not a count of paragraphs (a whole number, at least 1)\n", text);
  return Usage(stderr, 2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--peak") return PeakWorker(argv[2], argv[3]);
  // The generated document alone, for comparing containers of two builds.
  if (argc == 4 && std::string(argv[1]) == "--generate") {
    const std::optional<int> paragraphs = qdxbench::PositiveCount(argv[2]);
    if (!paragraphs) return NotACount(argv[2]);
    std::ofstream(argv[3], std::ios::binary | std::ios::trunc) << Generate(*paragraphs);
    return 0;
  }
  std::vector<int> sizes = {1000, 10000, 40000, 100000};
  if (const char* large = std::getenv("QDX_BENCH_LARGE"); large && std::string(large) == "1") sizes.push_back(300000);
  if (argc > 1) {
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") return Usage(stdout, 0);
    sizes.clear();
    for (int i = 1; i < argc; ++i) {
      const std::optional<int> paragraphs = qdxbench::PositiveCount(argv[i]);
      if (!paragraphs) return NotACount(argv[i]);
      sizes.push_back(*paragraphs);
    }
  }
  std::printf("export of generated documents (%d interleaved pairs of export and floor: medians, the ratio the median "
              "of the pairs' ratios; composition once, apart)\n",
              kPairs);
  std::printf("%12s %12s %12s %12s %8s %8s %16s %16s %16s\n", "paragraphs", "compose ms", "export ms", "floor ms",
              "ratio", "cpu", "export us/para", "floor us/para", "walk us/para");
  std::printf("%12s %12s %12s %12s %12s %12s %12s\n", "", "open ms", "save ms", "document MB", "open peak MB",
              "export peak", "x document");
  std::vector<Figure> figures;
  for (int n : sizes) {
    const Figure f = Measure(n);
    figures.push_back(f);
    std::printf("%12d %12.1f %12.1f %12.1f %7.2fx %7.2fx %16.2f %16.2f %16.2f\n", f.paragraphs, f.compose * 1e3,
                f.exportTime * 1e3, f.floor * 1e3, f.ratio, f.cpuRatio, f.exportTime / f.paragraphs * 1e6,
                f.floor / f.paragraphs * 1e6, (f.exportTime - f.floor) / f.paragraphs * 1e6);
    std::printf("%12s %12.1f %12.1f %12.1f %12.1f %10.1fMB %11.2fx\n", "", f.open * 1e3, f.save * 1e3,
                f.documentBytes / 1e6, f.openPeak / 1e6, f.exportPeak / 1e6, f.exportPeak / f.documentBytes);
    std::fflush(stdout);
  }
  const double first = figures.front().exportTime / figures.front().paragraphs;
  const double last = figures.back().exportTime / figures.back().paragraphs;
  std::printf("growth of the export's time per paragraph against %d paragraphs:", figures.front().paragraphs);
  for (const Figure& f : figures) std::printf(" %d x%.2f", f.paragraphs, f.exportTime / f.paragraphs / first);
  std::printf("; in CPU time:");
  const double firstCpu = figures.front().exportCpu / figures.front().paragraphs;
  for (const Figure& f : figures) std::printf(" %d x%.2f", f.paragraphs, f.exportCpu / f.paragraphs / firstCpu);
  std::printf("\n");
  std::printf("time per paragraph from the smallest to the largest document: x%.2f (%s)\n", last / first,
              last / first < 1.5 ? "flat: linear" : "growing: not linear");
  const double floorGrowth = (figures.back().floor / figures.back().paragraphs) /
                             (figures.front().floor / figures.front().paragraphs);
  const double walkGrowth = ((figures.back().exportTime - figures.back().floor) / figures.back().paragraphs) /
                            ((figures.front().exportTime - figures.front().floor) / figures.front().paragraphs);
  std::printf("of which the floor (storage) x%.2f and the walk itself (export minus floor) x%.2f (%s)\n", floorGrowth,
              walkGrowth, walkGrowth < 1.5 ? "flat: linear" : "growing: not linear");
  std::printf("peak memory (whole process, the open document included) at the largest size: %.2fx the document "
              "(goal: at most 3x); the export's own part (peak after export minus peak after open): %.2fx\n",
              figures.back().exportPeak / figures.back().documentBytes,
              (figures.back().exportPeak - figures.back().openPeak) / figures.back().documentBytes);
  for (const Figure& f : figures)
    if (f.paragraphs == 10000)
      std::printf("ratio at 10,000 paragraphs: %.2fx, in CPU time %.2fx (goal: under 2)\n", f.ratio, f.cpuRatio);
  return 0;
}
