// A walk over the runs of one story through the host's text views, as the
// export asks for them: per paragraph its length and style, per run of the
// text interface its style, overrides, nested styles, conditions and the
// hyperlink source of each unit, per unit its owned items. The floor is the
// same text copied run by run straight from the document data. Stories of
// 10k, 100k and 1M units; the time per unit must not grow with the size.
// Also the cost of one text edit (an insertion and its deletion in a story
// of 40 paragraphs) in documents of 10 to 10,000 stories, each with a
// hyperlink source and an XML element, against the same edit of the bare
// text: it must not grow with the number of objects. And an edit through
// the text commands followed by a paragraph look-up (as the import asks
// after each edit) in one story of 40 to 40,000 paragraphs, against the same
// commands alone: the look-up after an edit must not grow with the story
// (the commands keep the story's index, spliced).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/objects/conditional_text.h"
#include "host/objects/hyperlinks.h"
#include "host/session/session.h"
#include "host/text/compose_scanner.h"
#include "host/text/drawing_style.h"
#include "host/text/run_in_styles.h"
#include "host/text/strands.h"
#include "host/text/text_edit.h"
#include "host/core/command.h"
#include "host/text/text_model.h"
#include "host/text/text_model_cmds.h"

namespace {

using namespace host;

constexpr std::int32_t kParagraphUnits = 100;  // 99 letters and U+000D
constexpr std::int32_t kRunUnits = 25;

// One story of `units` units: paragraphs of 100 units with four character
// runs each, a nested style over the first 5 units of every paragraph, a
// hyperlink source in each paragraph and a condition on every other one.
DocumentData MakeDocument(std::int32_t units) {
  DocumentData data;
  data.root = data.Add(kClass_Document, DocumentRecord{});
  const UID condition = data.Add(kClass_Condition, ConditionRecord{u"Shown", 1});
  CharacterStyleRecord plain;
  plain.name = u"[None]";
  const UID none = data.Add(kClass_CharacterStyle, plain);
  CharacterStyleRecord boldRecord;
  boldRecord.name = u"Bold";
  const UID bold = data.Add(kClass_CharacterStyle, boldRecord);
  ParagraphStyleRecord body;
  body.name = u"Body";
  body.composition.nested_styles_on = true;
  body.composition.nested_styles = std::vector<UID>{bold};
  body.composition.nested_style_lengths = std::vector<std::int32_t>{5};
  const UID bodyUid = data.Add(kClass_ParagraphStyle, body);

  StoryRecord story;
  std::vector<TextIndex> sources;  // where each hyperlink source starts
  const std::int32_t paragraphs = units / kParagraphUnits;
  for (std::int32_t p = 0; p < paragraphs; ++p) {
    const TextIndex start = p * kParagraphUnits;
    for (std::int32_t i = 0; i < kParagraphUnits - 1; ++i) story.text.push_back(static_cast<char16_t>(u'a' + i % 26));
    story.text.push_back(u'\r');
    story.paragraph_runs.push_back(StyleRunData{kParagraphUnits, bodyUid, AttributeList{}, {}});
    for (std::int32_t r = 0; r < kParagraphUnits / kRunUnits; ++r) {
      story.character_runs.push_back(StyleRunData{kRunUnits, r % 2 ? bold : none, AttributeList{}, {}});
    }
    if (p % 2) story.condition_runs.push_back(ConditionRunData{start + 30, 20, {condition}});
    sources.push_back(start + 60);
  }
  story.own_length = static_cast<std::int32_t>(story.text.size());
  const UID storyUid = data.Add(kClass_TextStory, story);
  DocumentRecord& root = *data.Root();
  root.stories = {storyUid};
  root.conditions = {condition};
  for (TextIndex at : sources) {
    HyperlinkSourceRecord link;
    link.story = storyUid;
    link.start = at;
    link.end = at + 10;
    root.hyperlink_sources.push_back(data.Add(kClass_HyperlinkSource, link));
  }
  return data;
}

struct Opened {
  Session session;
  Document* doc = nullptr;
  UID story = kInvalidUID;
  std::int64_t units = 0;
};

std::unique_ptr<Opened> Open(std::int32_t units) {
  auto o = std::make_unique<Opened>();
  o->doc = &o->session.NewDocument(MakeDocument(units), u"bench");
  o->story = o->doc->Data().Root()->stories[0];
  o->units = static_cast<std::int64_t>(o->doc->Data().Get<StoryRecord>(o->story)->text.size());
  return o;
}

// Returns the number of text-interface runs seen.
std::int64_t Walk(Opened& o) {
  IDataBase* db = o.doc->GetDataBase();
  InterfacePtr<ITextModel> model(db, o.story, kIID_TextModel);
  auto paraStyles =
      InterfacePtr<IAttributeStrand>::Adopt(model->QueryStrand(kClass_ParagraphAttrStrand, kIID_AttributeStrand));
  auto paragraphs = InterfacePtr<IStrand>::Adopt(model->QueryStrand(kClass_ParagraphAttrStrand, kIID_Strand));
  auto charStyles =
      InterfacePtr<IAttributeStrand>::Adopt(model->QueryStrand(kClass_CharacterAttrStrand, kIID_AttributeStrand));
  auto owned = InterfacePtr<IStrand>::Adopt(model->QueryStrand(kClass_OwnedItemStrand, kIID_Strand));
  InterfacePtr<IComposeScanner> scanner(model, kIID_ComposeScanner);
  auto links = UtilsBoss::Query<IHyperlinkUtils>();
  auto conditions = UtilsBoss::Query<IConditionalTextUtils>();
  auto nested = UtilsBoss::Query<IRunInStyleUtils>();
  const UIDRef modelRef(db, o.story);
  std::int64_t runs = 0;
  K2Vector<OwnedItemData> items;
  K2Vector<UID> applied;
  K2Vector<RunInStyleResult> results;
  const TextIndex total = model->GetTotalLength();
  for (TextIndex at = 0; at < total;) {
    const std::int32_t length = paragraphs->GetParagraphLength(at);
    if (length <= 0) break;
    std::int32_t styleRun = 0;
    benchmark::DoNotOptimize(paraStyles->GetStyleUID(at, &styleRun));
    benchmark::DoNotOptimize(paraStyles->GetLocalOverrides(at));
    const TextIndex end = at + length;
    for (TextIndex pos = at; pos < end;) {
      TextIterator chunk;
      IDrawingStyle* style = nullptr;
      std::int32_t len = 0;
      scanner->QueryDataAt(&chunk, pos, &style, &len);
      InterfacePtr<IDrawingStyle> held(style);
      if (len <= 0) break;
      if (pos + len > end) len = end - pos;
      for (TextIndex idx = pos; idx <= pos + len; ++idx) {
        TextIndex a = 0, b = 0;
        InterfacePtr<IHyperlinkSource> source(links->QuerySourceAt(model.get(), idx, &a, &b));
        if (source) break;
      }
      conditions->GetAppliedConditions(applied, modelRef, pos, pos + len);
      nested->GetRunInStyleResults(model.get(), at, 0, results, 0, 0);
      benchmark::DoNotOptimize(charStyles->GetStyleUID(pos));
      benchmark::DoNotOptimize(charStyles->GetLocalOverrides(pos));
      WideString text;
      chunk.AppendToStringAndIncrement(&text, len);
      for (std::int32_t i = 0; i < len; ++i) owned->CollectOwnedItems(pos + i, 1, &items);
      benchmark::DoNotOptimize(text.Length());
      pos += len;
      ++runs;
    }
    at = end;
  }
  return runs;
}

// The floor: every character run's text copied out of the record.
void Floor(const Opened& o) {
  const StoryRecord& story = *o.doc->Data().Get<StoryRecord>(o.story);
  TextIndex at = 0;
  for (const StyleRunData& run : story.character_runs) {
    WideString text;
    text.Append(std::u16string_view(story.text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(run.length))));
    benchmark::DoNotOptimize(text.Length());
    at += run.length;
  }
}

// Runs `body` in the benchmark loop and reports nanoseconds per unit.
template <class Body>
void TimePerUnit(benchmark::State& state, std::int64_t units, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  state.counters["ns_per_unit"] = spent.count() / static_cast<double>(state.iterations()) / static_cast<double>(units);
}

void BM_HostTextWalk(benchmark::State& state) {
  auto o = Open(static_cast<std::int32_t>(state.range(0)));
  std::int64_t runs = 0;
  TimePerUnit(state, o->units, [&] { runs = Walk(*o); });
  state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_HostTextWalk)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_HostTextFloor(benchmark::State& state) {
  auto o = Open(static_cast<std::int32_t>(state.range(0)));
  TimePerUnit(state, o->units, [&] { Floor(*o); });
}
BENCHMARK(BM_HostTextFloor)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Stories of 40 paragraphs, each with a hyperlink source and an XML element.
DocumentData EditedDocument(std::int32_t stories) {
  DocumentData data;
  data.root = data.Add(kClass_Document, DocumentRecord{});
  std::u16string text;
  for (int p = 0; p < 40; ++p) text += u"The harbour master opens the gates at dawn.\r";
  const auto n = static_cast<std::int32_t>(text.size());
  for (std::int32_t s = 0; s < stories; ++s) {
    StoryRecord story;
    story.text = text;
    story.own_length = n;
    story.paragraph_runs = {StyleRunData{n, kInvalidUID, AttributeList{}, {}}};
    story.character_runs = {StyleRunData{n, kInvalidUID, AttributeList{}, {}}};
    const UID uid = data.Add(kClass_TextStory, std::move(story));
    data.Root()->stories.push_back(uid);
    data.Root()->hyperlink_sources.push_back(
        data.Add(kClass_HyperlinkSource, HyperlinkSourceRecord{uid, 10, 20, u"l", false, 0, kInvalidUID}));
    data.Root()->xml_elements.push_back(data.Add(kClass_XMLElement, XMLElementRecord{u"T", uid, 0, n, {}}));
  }
  return data;
}

void BM_HostTextEdit(benchmark::State& state) {
  DocumentData data = EditedDocument(static_cast<std::int32_t>(state.range(0)));
  const UID story = data.Root()->stories[0];
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    InsertText(data, story, 500, u"abcd");
    DeleteText(data, story, 500, 4);
  }
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  state.counters["ns_per_edit"] = spent.count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HostTextEdit)->Arg(10)->Arg(100)->Arg(1'000)->Arg(10'000);

void BM_HostTextEditFloor(benchmark::State& state) {
  DocumentData data = EditedDocument(static_cast<std::int32_t>(state.range(0)));
  CompactText& text = data.Get<StoryRecord>(data.Root()->stories[0])->text;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    text.insert(500, u"abcd");
    text.erase(500, 4);
    benchmark::DoNotOptimize(text[500]);
  }
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  state.counters["ns_per_edit"] = spent.count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HostTextEditFloor)->Arg(10)->Arg(100)->Arg(1'000)->Arg(10'000);

// One story of `paragraphs` paragraphs of 44 units, one run each strand.
struct CommandEdited {
  Session session;
  Document* doc = nullptr;
  UID story = kInvalidUID;
};

std::unique_ptr<CommandEdited> OpenCommandEdited(std::int32_t paragraphs) {
  DocumentData data;
  data.root = data.Add(kClass_Document, DocumentRecord{});
  std::u16string text;
  for (int p = 0; p < paragraphs; ++p) text += u"The harbour master opens the gates at dawn.\r";
  const auto n = static_cast<std::int32_t>(text.size());
  StoryRecord story;
  story.text = std::move(text);
  story.own_length = n;
  story.paragraph_runs = {StyleRunData{n, kInvalidUID, AttributeList{}, {}}};
  story.character_runs = {StyleRunData{n, kInvalidUID, AttributeList{}, {}}};
  const UID uid = data.Add(kClass_TextStory, std::move(story));
  data.Root()->stories.push_back(uid);
  auto o = std::make_unique<CommandEdited>();
  o->doc = &o->session.NewDocument(std::move(data), u"bench");
  o->story = uid;
  return o;
}

// An insertion of "ab\r" and its deletion through the commands, each
// followed (`lookUp`) by the paragraph length at the point.
void CommandEdits(benchmark::State& state, bool lookUp) {
  auto o = OpenCommandEdited(static_cast<std::int32_t>(state.range(0)));
  IDataBase* db = o->doc->GetDataBase();
  InterfacePtr<ITextModel> model(db, o->story, kIID_TextModel);
  InterfacePtr<ITextModelCmds> cmds(model, kIID_TextModelCmds);
  auto paragraphs = InterfacePtr<IStrand>::Adopt(model->QueryStrand(kClass_ParagraphAttrStrand, kIID_Strand));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    InterfacePtr<ICommand> insert(cmds->InsertCmd(500, std::make_shared<WideString>(u"ab\r")));
    CmdUtils::ProcessCommand(insert);
    if (lookUp) benchmark::DoNotOptimize(paragraphs->GetParagraphLength(500));
    InterfacePtr<ICommand> remove(cmds->DeleteCmd(RangeData(500, 3)));
    CmdUtils::ProcessCommand(remove);
    if (lookUp) benchmark::DoNotOptimize(paragraphs->GetParagraphLength(500));
  }
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  state.counters["ns_per_edit"] = spent.count() / static_cast<double>(state.iterations());
}

void BM_HostTextCommandEdit(benchmark::State& state) { CommandEdits(state, true); }
BENCHMARK(BM_HostTextCommandEdit)->Arg(40)->Arg(400)->Arg(4'000)->Arg(40'000);
void BM_HostTextCommandEditFloor(benchmark::State& state) { CommandEdits(state, false); }
BENCHMARK(BM_HostTextCommandEditFloor)->Arg(40)->Arg(400)->Arg(4'000)->Arg(40'000);

// Collects ns per unit of every run to judge the growth at the end.
class GrowthReporter : public benchmark::ConsoleReporter {
 public:
  GrowthReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      auto it = run.counters.find("ns_per_unit");
      if (it == run.counters.end()) it = run.counters.find("ns_per_edit");
      if (it == run.counters.end()) continue;
      const std::string name = run.benchmark_name();
      const std::size_t slash = name.find('/');
      m_Rows[name.substr(0, slash)][std::stoll(name.substr(slash + 1))] = it->second.value;
    }
  }
  void Summary() const {
    EditSummary();
    const auto walk = m_Rows.find("BM_HostTextWalk");
    const auto floor = m_Rows.find("BM_HostTextFloor");
    if (walk == m_Rows.end() || floor == m_Rows.end()) return;
    std::printf("\nunits      walk ns/unit  floor ns/unit  ratio\n");
    for (const auto& [units, ns] : walk->second) {
      const auto f = floor->second.find(units);
      const double fl = f == floor->second.end() ? 0 : f->second;
      std::printf("%-10lld %12.1f %14.2f %6.0f\n", static_cast<long long>(units), ns, fl, fl > 0 ? ns / fl : 0);
    }
    const double first = walk->second.begin()->second;
    const double last = walk->second.rbegin()->second;
    const double growth = last / first;
    std::printf("walk time per unit, largest over smallest story: %.2f -> %s\n", growth,
                growth < 2.0 ? "flat (linear walk)" : "GROWS (the walk is not linear)");
  }

 private:
  void EditSummary() const {
    EditSummary("BM_HostTextEdit", "BM_HostTextEditFloor", "stories", "edit time, most stories over fewest",
                "flat (independent of the object count)", "GROWS with the object count", false);
    // The commands themselves move the story's text (the floor grows with
    // it): what must stay flat is the look-ups' share, the ratio.
    EditSummary("BM_HostTextCommandEdit", "BM_HostTextCommandEditFloor", "paragraphs",
                "ratio to the floor, longest story over shortest", "flat (the index is spliced)",
                "GROWS with the story", true);
  }
  void EditSummary(const char* subject, const char* floorName, const char* size, const char* what, const char* flat,
                   const char* grows, bool byRatio) const {
    const auto edit = m_Rows.find(subject);
    const auto floor = m_Rows.find(floorName);
    if (edit == m_Rows.end() || floor == m_Rows.end()) return;
    std::printf("\n%-10s edit ns  floor ns  ratio\n", size);
    for (const auto& [n, ns] : edit->second) {
      const auto f = floor->second.find(n);
      const double fl = f == floor->second.end() ? 0 : f->second;
      std::printf("%-10lld %8.0f %9.0f %6.1f\n", static_cast<long long>(n), ns, fl, fl > 0 ? ns / fl : 0);
    }
    auto ratio = [&](const auto& row) {
      const auto f = floor->second.find(row.first);
      return f == floor->second.end() || f->second <= 0 ? 0.0 : row.second / f->second;
    };
    const auto& first = *edit->second.begin();
    const auto& last = *edit->second.rbegin();
    const double growth = byRatio ? (ratio(first) > 0 ? ratio(last) / ratio(first) : 0) : last.second / first.second;
    std::printf("%s: %.2f -> %s\n", what, growth, growth < 2.0 ? flat : grows);
  }

  std::map<std::string, std::map<long long, double>> m_Rows;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  GrowthReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Summary();
  benchmark::Shutdown();
  return 0;
}
