/*
 * Supplies the processors that take the place of real paragraph and level processing during a
 * walk: each notes what it was given in its RecordingProcessors and lets the walk go on. They hold
 * plain pointers to that object, so it must outlive them.
 */
#include "tests/import/engine/walk_test_support.h"

namespace importtest {

namespace {

struct ReadMark final : QDX_InStreamProcessor {
  // Stays -1 unless Process runs.
  std::int32_t value = -1;
  bool Process(QDX_InStream& stream) override {
    QDX_ReadValue(&stream, value);
    return true;
  }
};

struct ParagraphsProbe final : QDX_InFolderProcessor {
  RecordingProcessors* owner;
  QDX_DocumentInfo* context;
  ParagraphsVisit visit;
  bool Process(QDX_InFolder& folder) override {
    ReadMark mark;
    folder.ProcessStream(mark, typeid(std::int32_t), "n", 0);
    visit.mark = mark.value;
    // Copied at once, as the context's story state changes during the walk.
    visit.storyFlag = context->m_StoryProcessFlag;
    visit.currentStory = context->m_CurrentStory.GetUID();
    owner->visits.push_back(visit);
    // Runs after the visit is stored, so a story whose callback sets m_Failed is still counted.
    if (owner->onParagraphs) owner->onParagraphs(*context);
    return true;
  }
};

struct LevelProbe final : QDX_InFolderProcessor {
  std::vector<std::string>* levels;
  std::string name;
  bool Process(QDX_InFolder&) override {
    levels->push_back(name);
    return true;
  }
};

}  // namespace

std::unique_ptr<QDX_InFolderProcessor> RecordingProcessors::ParagraphsSet(QDX_DocumentInfo& context,
                                                                          const QDX_ParagraphsSetArgs& args) {
  auto probe = std::make_unique<ParagraphsProbe>();
  probe->owner = this;
  probe->context = &context;
  probe->visit.args = args;
  return probe;
}

std::unique_ptr<QDX_InFolderProcessor> RecordingProcessors::Level(std::string name) {
  auto probe = std::make_unique<LevelProbe>();
  probe->levels = &levels;
  probe->name = std::move(name);
  return probe;
}

}  // namespace importtest
