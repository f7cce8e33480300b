// The import of generated documents (1,000, 3,000, 10,000 and 30,000
// paragraphs of about 100 UTF-16 units in three style runs with a tab, 40
// paragraphs a story, a story a page), exported and pseudo-translated first,
// then imported and the result saved as the import saves it (`SaveACopy`,
// what the coordinates setting does; the import's time and the save's are
// taken apart), against three floors measured in the same run:
// - "floor", the goal's: the work any import of these files must do without
//   the import's logic: the embedded document (restored from the container
//   before the rounds) opened twice through the host's open-document
//   command, as the import opens the new document and the reference copy;
//   every code-file stream of the translated container opened by its name
//   and element number through the code-file reader (`CF_OLEInStorage`,
//   the lowest interface that opens streams by name, in place as the
//   import's folders open them) and read whole into one buffer; the
//   translated text written into each story, one replacement a story; the reference copy closed and the new document
//   saved with `SaveACopy`; its ratio is the import's and the save's time
//   over it. The bytes the floor reads and the bytes the import's streams
//   hand out (counted by the reader) are printed beside each other;
// - "open+save": opening the same generated document and saving it (the
//   host's open and save-as), the goal's first floor, and the import alone
//   over it (as before);
// - "open2+write": opening the generated document twice and writing the
//   same translated text into each story, one replacement a story, and the
//   import alone over it.
// The import goes through the host's open-file command and the loaded
// Dimport, the export through the loaded Dexport (`--plugins DIR` loads
// another build's plug-ins, to measure its import against the same floors).
// Subject and floors are measured interleaved, one of each a round (others
// build on the machine at the same time), and each ratio is the median of
// the rounds' ratios; the times are medians too. Files go to
// $QDX_BENCH_DIR (default /tmp) and are deleted afterwards; with
// $QDX_BENCH_DUMP set, the imported story texts of each size are written to
// "$QDX_BENCH_DUMP-<paragraphs>" (UTF-16, each text ended by a 0 unit), to
// compare the imports of two builds, and the translated container is kept
// as "$QDX_BENCH_DUMP-<paragraphs>.qdx" (to import it with each build's
// qdxhost and compare the saved documents).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "container/container_names.h"
#include "container/copy_stream.h"
#include "container/disk_file.h"
#include "container/lz_in_stream.h"
#include "container/ole_storage.h"
#include "container/ole_stream.h"
#include "host/books/export_provider.h"
#include "host/books/open_commands.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/document/document_interfaces.h"
#include "host/plugins/plugin_host.h"
#include "host/plugins/service_registry.h"
#include "host/session/pm_stream.h"
#include "host/session/session.h"
#include "host/session/session_interfaces.h"
#include "host/text/text_model.h"
#include "host/text/text_model_cmds.h"
#include "import/engine/import_procedure.h"
#include "import/reader/cf_ole_in_storage.h"
#include "import/reader/qdx_in_storage.h"
#include "tests/support/translation/pseudo_translation.h"

using qdxbench::Dir;
using qdxbench::Median;
using qdxbench::Now;

namespace {

constexpr int kParagraphsPerStory = 40;

std::string Generate(int paragraphs) {
  const int stories = (paragraphs + kParagraphsPerStory - 1) / kParagraphsPerStory;
  const int firstStory = 100, firstFrame = firstStory + stories, firstSpread = firstFrame + stories,
            firstPage = firstSpread + stories;
  std::string objects;
  auto add = [&](const std::string& o) {
    if (!objects.empty()) objects += ",\n";
    objects += o;
  };
  std::string storyList, spreadList;
  for (int s = 0; s < stories; ++s) {
    storyList += (s ? "," : "") + std::to_string(firstStory + s);
    spreadList += (s ? "," : "") + std::to_string(firstSpread + s);
  }
  add(R"({"uid": 1, "kind": "document", "stories": [)" + storyList +
      R"(], "paragraph_styles": 2, "character_styles": 3, "layers": [9], "spreads": [)" + spreadList + "]}");
  add(R"({"uid": 2, "kind": "style_group", "name": "Paragraph Styles", "children": [4, 5]})");
  add(R"({"uid": 3, "kind": "style_group", "name": "Character Styles", "children": [6, 7]})");
  add(R"({"uid": 4, "kind": "paragraph_style", "name": "[No Paragraph Style]"})");
  add(R"({"uid": 5, "kind": "paragraph_style", "name": "Body", "based_on": 4})");
  add(R"({"uid": 6, "kind": "character_style", "name": "[None]"})");
  add(R"({"uid": 7, "kind": "character_style", "name": "Emphasis"})");
  add(R"({"uid": 9, "kind": "layer", "name": "Layer 1"})");
  const std::string a = "The harbour master opens the gates at dawn and ";
  const std::string b = "every ferry";
  const std::string c = "\\tleaves the quay before the tide turns, on time.";
  const int units = static_cast<int>(a.size() + b.size() + (c.size() - 1) + 1);
  for (int s = 0; s < stories; ++s) {
    const int n = std::min(kParagraphsPerStory, paragraphs - s * kParagraphsPerStory);
    std::string text, runs;
    for (int p = 0; p < n; ++p) {
      text += a + b + c + "\\r";
      runs += std::string(p ? "," : "") + R"({"length": )" + std::to_string(a.size()) + R"(, "style": 6},)" +
              R"({"length": )" + std::to_string(b.size()) + R"(, "style": 7},)" + R"({"length": )" +
              std::to_string(c.size()) + R"(, "style": 6})";
    }
    add(R"({"uid": )" + std::to_string(firstStory + s) + R"(, "kind": "story", "text": ")" + text +
        R"(", "own_length": )" + std::to_string(n * units) + R"(, "paragraph_runs": [{"length": )" +
        std::to_string(n * units) + R"(, "style": 5}], "character_runs": [)" + runs + R"(], "frames": [)" +
        std::to_string(firstFrame + s) + "]}");
  }
  for (int s = 0; s < stories; ++s) {
    const std::string y = std::to_string(s * 1000.0);
    add(R"({"uid": )" + std::to_string(firstFrame + s) + R"(, "kind": "frame", "class": "0x7F000119", "story": )" +
        std::to_string(firstStory + s) +
        R"(, "bounds": [36.0, 36.0, 576.0, 756.0], "transform": [1.0, 0.0, 0.0, 1.0, 0.0, )" + y +
        R"(], "layer": 9, "page": )" + std::to_string(firstPage + s) + "}");
  }
  for (int s = 0; s < stories; ++s) {
    const std::string y = std::to_string(s * 1000.0);
    add(R"({"uid": )" + std::to_string(firstSpread + s) + R"(, "kind": "spread", "pages": [)" +
        std::to_string(firstPage + s) + R"(], "transform": [1.0, 0.0, 0.0, 1.0, 0.0, )" + y + "]}");
  }
  for (int s = 0; s < stories; ++s) {
    const std::string y = std::to_string(s * 1000.0);
    add(R"({"uid": )" + std::to_string(firstPage + s) + R"(, "kind": "page", "spread": )" +
        std::to_string(firstSpread + s) +
        R"(, "bounds": [0.0, 0.0, 612.0, 792.0], "transform": [1.0, 0.0, 0.0, 1.0, 0.0, )" + y + "]}");
  }
  return R"({"format": "qdxhost-document", "version": 1, "root": 1, "next_uid": )" +
         std::to_string(firstPage + stories) + ",\n\"objects\": [\n" + objects + "\n]}\n";
}

bool ExportTo(host::Document& doc, const std::string& target) {
  IDataBase* db = doc.GetDataBase();
  InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
  InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), kIID_ServiceRegistry);
  for (std::int32_t n = 0; registry && n < registry->GetServiceProviderCount(kService_ExportProvider); ++n) {
    InterfacePtr<IPMUnknown> object(registry->QueryNthServiceProvider(kService_ExportProvider, n));
    InterfacePtr<IExportProvider> provider(object, kIID_ExportProvider);
    if (!provider) continue;
    const PMString format = provider->GetFormatName(0);
    if (!provider->CanExportThisFormat(document.get(), document.get(), format)) continue;
    provider->ExportToFile(IDFile(target), document.get(), document.get(), format, 0);
    return std::filesystem::exists(target);
  }
  return false;
}

UIDRef OpenFile(const std::string& file) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_OpenFileCmd));
  InterfacePtr<IOpenFileCmdData> data(cmd, kIID_OpenFileCmdData);
  if (!cmd || !data) return UIDRef();
  data->Set(IDFile(file), 0, 2, 0, 0);
  if (CmdUtils::ProcessCommand(cmd) != kSuccess) return UIDRef();
  return cmd->GetItemListReference().GetRef(0);
}

std::vector<std::u16string> StoryTexts(const host::Document& doc) {
  std::vector<std::u16string> texts;
  for (UID uid : doc.Data().Root()->stories) {
    const host::StoryRecord* story = doc.Data().Get<host::StoryRecord>(uid);
    texts.push_back(story->text.substr(0, static_cast<std::size_t>(story->own_length)));
  }
  return texts;
}

host::Document* Find(host::Session& session, const UIDRef& ref) {
  for (host::Document* doc : session.Documents())
    if (doc->GetDataBase() == ref.GetDataBase()) return doc;
  return nullptr;
}

struct Figure {
  int paragraphs;
  double import, importSave, floor, openSave, openWrite;  // median times
  // Medians of the rounds' ratios: the import and its save to the goal's
  // floor (which saves too), the import alone to the other two.
  double ratioFloor, ratioOpenSave, ratioOpenWrite;
  std::uint64_t floorBytes, importBytes;           // code-file stream bytes read
};

// A code-file stream's name and element number.
struct StreamId {
  std::string name;
  std::uint32_t elementNumber;
};

std::vector<StreamId> CodeFileStreams(const std::string& container) {
  struct Collect final : CF_EnumerableInStorage::IdentifierReceiver {
    std::vector<StreamId> ids;
    bool Receive(const char* name, std::uint32_t elementNumber) override {
      ids.push_back(StreamId{name, elementNumber});
      return true;
    }
  } collect;
  OLEStorage root(container.c_str(), kOleReadMode, nullptr);
  OLEStorage textAndCode(root, kCF_TextAndCodeStorage, kOleReadMode);
  CF_OLEInStorage::Create(textAndCode)->EnumerateStreams(collect);
  return std::move(collect.ids);
}

// The embedded document as the import restores it, to `target`.
void RestoreEmbedded(const std::string& container, const std::string& target) {
  OLEStorage root(container.c_str(), kOleReadMode, nullptr);
  ReferredPtr<QDX_InStorage> storage(QDX_InStorage::Create(root));
  OLEStream embedded(*storage->GetPrivateStorage(), u"InDesignDocument", kOleReadMode);
  std::unique_ptr<LZ_InStream> inflated = LZ_InStream::Create(&embedded, 15, kMaxEmbeddedDocument + 1);
  OutDiskFile out(target.c_str(), "wb");
  CopyStream(*inflated, out, static_cast<std::uint32_t>(kMaxEmbeddedDocument + 1), 64 * 1024);
  out.Close();
}

// The bytes the import's code-file streams hand out for `container`: the
// same import, run once through this program's own copy of the engine
// (whose reader counts them), its document closed again.
std::uint64_t ImportBytes(host::Session& session, const std::string& container) {
  const std::uint64_t before = CF_OLEInStorage::StreamBytesOfClosed();
  InterfacePtr<IPMStream> stream(StreamUtil::CreateFileStreamRead(IDFile(container)));
  const QDX_ImportOutcome outcome = ImportContainer(stream.get());
  host::Document* doc = outcome.m_Document.IsSet() ? Find(session, outcome.m_Document) : nullptr;
  if (!doc) {
    std::fprintf(stderr, "import_figures: the counted import failed\n");
    std::exit(1);
  }
  session.CloseDocument(*doc);
  return CF_OLEInStorage::StreamBytesOfClosed() - before;
}

void SaveCopy(const UIDRef& document, const std::string& savePath) {
  InterfacePtr<IDocument> saved(document, kIID_Document);
  if (!saved || saved->SaveACopy(IDFile(savePath)) != kSuccess) {
    std::fprintf(stderr, "import_figures: the save failed\n");
    std::exit(1);
  }
}

struct ImportTimes {
  double import, save;
};

// The import of `translated` and the save of its result, its story texts in `texts`.
ImportTimes TimeImport(host::Session& session, const std::string& translated, const std::string& savePath,
                       std::vector<std::u16string>* texts) {
  const double t = Now();
  const UIDRef opened = OpenFile(translated);
  const double imported = Now();
  if (opened.IsSet()) SaveCopy(opened, savePath);
  const ImportTimes spent{imported - t, Now() - imported};
  host::Document* doc = opened.IsSet() ? Find(session, opened) : nullptr;
  if (!doc) {
    std::fprintf(stderr, "import_figures: the import failed\n");
    std::exit(1);
  }
  if (texts) *texts = StoryTexts(*doc);
  session.CloseDocument(*doc);
  return spent;
}

UIDRef OpenDocumentCommand(const std::string& file) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_OpenDocumentCmd));
  InterfacePtr<IOpenFileCmdData> data(cmd, kIID_OpenFileCmdData);
  if (!cmd || !data) return UIDRef();
  data->Set(IDFile(file), 0, 2, 0, 0);
  if (CmdUtils::ProcessCommand(cmd.get()) != kSuccess) return UIDRef();
  return cmd->GetItemListReference().GetRef(0);
}

void WriteStories(host::Document& doc, const std::vector<std::u16string>& want) {
  IDataBase* db = doc.GetDataBase();
  const auto& stories = doc.Data().Root()->stories;
  for (std::size_t i = 0; i < stories.size(); ++i) {
    InterfacePtr<ITextModel> model(db, stories[i], kIID_TextModel);
    InterfacePtr<ITextModelCmds> cmds(model, kIID_TextModelCmds);
    InterfacePtr<ICommand> replace(cmds->ReplaceCmd(RangeData(0, model->GetStoryLength()),
                                                    std::make_shared<WideString>(want[i])));
    CmdUtils::ProcessCommand(replace.get());
  }
}

// The goal's floor (see the top); *bytes: the stream bytes it read. Not
// inlined, so that a profiler can single it out.
[[gnu::noinline]] double TimeFloor(host::Session& session, const std::string& embedded,
                                   const std::string& translated, const std::vector<StreamId>& streams,
                                   const std::vector<std::u16string>& want, const std::string& savePath,
                                   std::vector<unsigned char>& buffer, std::uint64_t* bytes) {
  const double t = Now();
  const UIDRef opened = OpenDocumentCommand(embedded);
  const UIDRef reference = OpenDocumentCommand(embedded);
  host::Document* doc = opened.IsSet() ? Find(session, opened) : nullptr;
  host::Document* copy = reference.IsSet() ? Find(session, reference) : nullptr;
  if (!doc || !copy) {
    std::fprintf(stderr, "import_figures: the floor's opens failed\n");
    std::exit(1);
  }
  std::uint64_t read = 0;
  {
    OLEStorage root(translated.c_str(), kOleReadMode, nullptr);
    OLEStorage textAndCode(root, kCF_TextAndCodeStorage, kOleReadMode);
    const std::shared_ptr<CF_OLEInStorage> code = CF_OLEInStorage::Create(textAndCode);
    // In place, as the import's folders open their streams: no allocation a stream.
    alignas(CF_OLEInStream) unsigned char place[sizeof(CF_OLEInStream)];
    for (const StreamId& id : streams) {
      CF_OLEInStream* in = code->OpenStreamAt(place, id.name, id.elementNumber);
      if (!in) continue;
      for (std::uint32_t n; (n = in->Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()))) > 0;) read += n;
      in->~CF_OLEInStream();
    }
  }
  WriteStories(*doc, want);
  session.CloseDocument(*copy);
  SaveCopy(opened, savePath);
  const double spent = Now() - t;
  session.CloseDocument(*doc);
  *bytes = read;
  return spent;
}

double TimeOpenSave(host::Session& session, const std::string& docPath, const std::string& savePath) {
  const double t = Now();
  host::Document* doc = session.OpenDocument(IDFile(docPath));
  if (!doc || session.SaveDocumentAs(*doc, IDFile(savePath)) != kSuccess) {
    std::fprintf(stderr, "import_figures: open and save failed\n");
    std::exit(1);
  }
  const double spent = Now() - t;
  session.CloseDocument(*doc);
  return spent;
}

double TimeOpenWrite(host::Session& session, const std::string& docPath, const std::vector<std::u16string>& want) {
  const double t = Now();
  host::Document* doc = session.OpenDocument(IDFile(docPath));
  host::Document* reference = session.OpenDocument(IDFile(docPath));
  WriteStories(*doc, want);
  session.CloseDocument(*reference);
  const double spent = Now() - t;
  session.CloseDocument(*doc);
  return spent;
}

Figure Measure(host::Session& session, int paragraphs, int rounds) {
  const std::string stem = Dir() + "/qdx-import-bench-" + std::to_string(::getpid()) + "-" + std::to_string(paragraphs);
  const std::string docPath = stem + ".indd", container = stem + ".qdx", translated = stem + "-t.qdx",
                    savePath = stem + "-saved.indd", embedded = stem + "-embedded.indd";
  std::ofstream(docPath, std::ios::binary | std::ios::trunc) << Generate(paragraphs);
  host::Document* source = session.OpenDocument(IDFile(docPath));
  if (!source || !ExportTo(*source, container)) {
    std::fprintf(stderr, "import_figures: the export failed\n");
    std::exit(1);
  }
  session.CloseDocument(*source);
  qdxtest::PseudoTranslate(container, translated, qdxtest::Accented);
  RestoreEmbedded(translated, embedded);
  const std::vector<StreamId> streams = CodeFileStreams(translated);
  const std::uint64_t importBytes = ImportBytes(session, translated);

  // One round unmeasured: it gives the texts the floors write and warms the caches.
  std::vector<std::u16string> want;
  TimeImport(session, translated, savePath, &want);
  if (const char* dump = std::getenv("QDX_BENCH_DUMP"); dump && *dump) {
    // The imported texts, for comparing two builds' imports byte for byte.
    std::ofstream out(std::string(dump) + "-" + std::to_string(paragraphs), std::ios::binary | std::ios::trunc);
    for (const std::u16string& t : want) {
      out.write(reinterpret_cast<const char*>(t.data()), static_cast<std::streamsize>(t.size() * 2));
      out.write("\0\0", 2);
    }
    std::filesystem::copy_file(translated, std::string(dump) + "-" + std::to_string(paragraphs) + ".qdx",
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::vector<unsigned char> buffer(64 * 1024);
  std::uint64_t floorBytes = 0;
  std::vector<double> imports, importSaves, floors, openSaves, openWrites, ratioFloor, ratioSave, ratioWrite;
  for (int round = 0; round < rounds; ++round) {
    ImportTimes import{0, 0};
    double floor = 0, openSave = 0, openWrite = 0;
    // The order turns each round, so a slow spell of the machine does not
    // always fall on the same one.
    for (int k = 0; k < 4; ++k) {
      switch ((k + round) % 4) {
        case 0: import = TimeImport(session, translated, savePath, nullptr); break;
        case 1: floor = TimeFloor(session, embedded, translated, streams, want, savePath, buffer, &floorBytes); break;
        case 2: openSave = TimeOpenSave(session, docPath, savePath); break;
        default: openWrite = TimeOpenWrite(session, docPath, want); break;
      }
    }
    imports.push_back(import.import);
    importSaves.push_back(import.import + import.save);
    floors.push_back(floor);
    openSaves.push_back(openSave);
    openWrites.push_back(openWrite);
    ratioFloor.push_back((import.import + import.save) / floor);
    ratioSave.push_back(import.import / openSave);
    ratioWrite.push_back(import.import / openWrite);
  }
  for (const std::string& p : {docPath, container, translated, savePath, embedded}) std::filesystem::remove(p);
  return Figure{paragraphs,         Median(imports),   Median(importSaves), Median(floors),
                Median(openSaves),  Median(openWrites), Median(ratioFloor), Median(ratioSave),
                Median(ratioWrite), floorBytes,         importBytes};
}

int Usage(FILE* to, int status) {
  std::fprintf(to,
               "usage: import_figures [--rounds N] [--plugins DIR] [PARAGRAPHS...]   the figures for these sizes\n"
               "       (default 1000 3000 10000 30000; 7 rounds; the plug-ins of this build)\n");
  return status;
}

int NotACount(const char* text) {
  std::fprintf(stderr, "import_figures: '%s' is not a count (a whole number, at least 1)\n", text);
  return Usage(stderr, 2);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  int rounds = 7;
  std::string plugins = QDX_PLUGINS_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(stdout, 0);
    if (arg == "--rounds" && i + 1 < argc) {
      const std::optional<int> n = qdxbench::PositiveCount(argv[++i]);
      if (!n) return NotACount(argv[i]);
      rounds = *n;
    } else if (arg == "--plugins" && i + 1 < argc) {
      plugins = argv[++i];
    } else {
      const std::optional<int> n = qdxbench::PositiveCount(argv[i]);
      if (!n) return NotACount(argv[i]);
      sizes.push_back(*n);
    }
  }
  if (sizes.empty()) sizes = {1000, 3000, 10000, 30000};
  host::Session session;
  if (!session.Part<host::PluginHost>().LoadFolder(plugins).empty()) {
    std::fprintf(stderr, "import_figures: the plug-ins do not load from %s\n", plugins.c_str());
    return 1;
  }
  std::printf("import of generated documents against the import's floor (two opens, the code-file streams\n"
              "read, the text written, saved: /floor is the import and the save of its result over it), opening\n"
              "the document and saving it (open+save) and opening it twice and writing the same text\n"
              "(open2+write) (/o+s and /o2+w: the import alone); %d interleaved rounds, medians of the times and\n"
              "of the rounds' ratios; code-file stream bytes read by the floor and by the import\n",
              rounds);
  std::printf("%10s %9s %9s %9s %8s %8s %7s %7s %7s %11s %10s %12s %12s\n", "paragraphs", "import ms", "i+s ms",
              "floor ms", "o+s ms", "o2+w ms", "/floor", "/o+s", "/o2+w", "i+s us/p", "floor us/p", "floor bytes",
              "import bytes");
  std::vector<Figure> figures;
  for (int n : sizes) {
    const Figure f = Measure(session, n, rounds);
    figures.push_back(f);
    std::printf("%10d %9.1f %9.1f %9.1f %8.1f %8.1f %6.2fx %6.2fx %6.2fx %11.1f %10.1f %12llu %12llu\n",
                f.paragraphs, f.import * 1e3, f.importSave * 1e3, f.floor * 1e3, f.openSave * 1e3, f.openWrite * 1e3,
                f.ratioFloor, f.ratioOpenSave, f.ratioOpenWrite, f.importSave / f.paragraphs * 1e6,
                f.floor / f.paragraphs * 1e6, static_cast<unsigned long long>(f.floorBytes),
                static_cast<unsigned long long>(f.importBytes));
    std::fflush(stdout);
  }
  auto growth = [&](double Figure::*field) {
    return (figures.back().*field / figures.back().paragraphs) / (figures.front().*field / figures.front().paragraphs);
  };
  const double g = growth(&Figure::importSave);
  std::printf("time per paragraph from %d to %d paragraphs: import and save x%.2f (%s), import x%.2f, floor x%.2f, "
              "open+save x%.2f, open2+write x%.2f\n",
              figures.front().paragraphs, figures.back().paragraphs, g, g < 1.5 ? "flat: linear" : "growing: not linear",
              growth(&Figure::import), growth(&Figure::floor), growth(&Figure::openSave), growth(&Figure::openWrite));
  std::printf("goal: at most 1.5x the import's floor: two opens, the code-file streams read, the text written, "
              "saved: %s\n",
              std::all_of(figures.begin(), figures.end(), [](const Figure& f) { return f.ratioFloor <= 1.5; })
                  ? "met"
                  : "not met");
  return 0;
}
