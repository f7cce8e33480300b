// The layer list (0x301), the new-layer command (0x304), the scrap manager
// (0x7514), the scrap (0xF03), and the copy (0xF04) and paste (0xF05)
// commands (data 0xF01).
#include "host/layout/layers_and_scrap.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "host/core/class_ids.h"
#include "host/core/class_registry.h"
#include "host/core/command.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/session/session.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// Reads the layers from the document record at each call, so a layer added by RunNewLayer shows at
// once. An object without that record has an empty list.
class LayerListView final : public View<ILayerList, ObjectBoss> {
 public:
  using View::View;
  std::int32_t GetCount() const override { return static_cast<std::int32_t>(Layers().size()); }
  UID GetNthLayerUID(std::int32_t n) const override {
    const auto& layers = Layers();
    return n >= 0 && static_cast<std::size_t>(n) < layers.size() ? layers[static_cast<std::size_t>(n)] : kInvalidUID;
  }
  // Tests only that the index gives a valid UID; the layer's own record is not looked at.
  bool16 IsContentLayer(std::int32_t n) const override { return GetNthLayerUID(n) != kInvalidUID ? kTrue : kFalse; }

 private:
  const std::vector<UID>& Layers() const {
    static const std::vector<UID> kNone;
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    return d ? d->layers : kNone;
  }
};

// Keeps the list ref and the name for RunNewLayer; the other arguments are not stored.
class NewLayerData final : public View<INewLayerCmdData, CommandBoss> {
 public:
  using View::View;
  void Set(const UIDRef& list, const PMString& n, std::int32_t, bool16, bool16, bool16, UID, bool16,
           bool16) override {
    layerList = list;
    name = n;
  }
  UIDRef layerList;
  PMString name;
};

// The ref must name the root object of a document open in this session. All tests come before
// Edit, so a failing command leaves the document unchanged.
ErrorCode RunNewLayer(CommandBoss& cmd) {
  InterfacePtr<INewLayerCmdData> data(cmd.Self(), kIID_NewLayerCmdData);
  auto* d = dynamic_cast<NewLayerData*>(data.get());
  IDataBase* db = d ? d->layerList.GetDataBase() : nullptr;
  if (!db || !cmd.GetSession().IsOpen(&db->GetDocument()) || d->layerList.GetUID() != db->GetRootUID()) {
    return kFailure;
  }
  DocumentData& edit = db->GetDocument().Edit();
  const UID layer = edit.Add(kClass_Layer, LayerRecord{d->name.GetUTF16(), true});
  edit.Root()->layers.push_back(layer);
  // The command's item list is how the caller learns the new layer's UID.
  cmd.Items() = UIDList(db, layer);
  cmd.GetSession().Events().Add("layout", "new layer " + std::to_string(layer) + " \"" +
                                              d->name.GetPlatformString() + "\"");
  return kSuccess;
}

// What the scrap holds: copies of page items, with a text frame's story.
struct ScrapItem {
  // Kept so that paste makes an object of the same class.
  ClassID cls;
  // A plain copy: its layer, page, parent and story still name objects of the source document, and
  // RunPaste replaces them.
  FrameRecord frame;
  // Empty when the frame's story UID names no story record. Two frames of one story each carry a
  // full copy of it.
  std::optional<StoryRecord> story;
};

// Reached through the session, so the handle, the manager and both commands work on the same
// items.
class Scrap : public SessionPart {
 public:
  explicit Scrap(Session&) {}
  std::vector<ScrapItem> items;
};

class ScrapHandleView final : public View<IScrapHandle> {
 public:
  using View::View;
  UIDList GetItemList() const override {
    UIDList list(nullptr);
    const auto n = Owner().GetSession().Part<Scrap>().items.size();
    // An item's number is its index plus one, which keeps 0, the invalid UID, out of the list.
    // Three items give 1, 2 and 3; RunPaste compares with the same i + 1. The numbers hold only
    // until the scrap is replaced or emptied.
    for (std::size_t i = 0; i < n; ++i) list.Append(static_cast<UID>(i + 1));
    return list;
  }
  UIDRef GetTargetRef() const override { return {}; }
};

// The reference taken by Query passes to the caller and keeps the transient object alive. When
// Query fails there is no reference whose release could end the object, so it is deleted by hand.
IScrapHandle* MakeScrapHandle(Session& session) {
  auto* boss = new Boss(session, kClass_Scrap, BossLifetime::kReleasedAtZero);
  IPMUnknown* p = boss->Query(kIID_ScrapHandle);
  if (!p) {
    delete boss;
    return nullptr;
  }
  return dynamic_cast<IScrapHandle*>(p);
}

class ScrapManagerView final : public View<IScrapManager> {
 public:
  using View::View;
  std::int32_t GetState() const override { return 0; }
  // Makes a new handle at each call; as handles read the session's scrap, they all show the same
  // items.
  IScrapHandle* QueryScrap(std::int32_t) const override { return MakeScrapHandle(Owner().GetSession()); }
  void PrepareScrap(IScrapHandle*) const override { Owner().GetSession().Part<Scrap>().items.clear(); }
};

// Serves both commands: copy reads only the items, paste also the target and the position.
class ScrapData final : public View<IScrapCmdData, CommandBoss> {
 public:
  using View::View;
  void Set(ICommand*, const UIDList& i, const UIDRef& t, IPMUnknown*) override {
    items = i;
    target = t;
  }
  void SetPosition(const PMPoint& p) override { position = p; }
  UIDList items;
  UIDRef target;
  PMPoint position;
};

// The result carries no reference of its own, as the InterfacePtr gives its one back on return;
// callers use it only while the command runs.
ScrapData* ScrapDataOf(CommandBoss& cmd) {
  InterfacePtr<IScrapCmdData> data(cmd.Self(), kIID_ScrapCmdData);
  return dynamic_cast<ScrapData*>(data.get());
}

ErrorCode RunCopy(CommandBoss& cmd) {
  ScrapData* d = ScrapDataOf(cmd);
  IDataBase* db = d ? d->items.GetDataBase() : nullptr;
  if (!db || d->items.Length() == 0 || !cmd.GetSession().IsOpen(&db->GetDocument())) return kFailure;
  const DocumentData& data = db->GetDocument().Data();
  // Gathered apart and moved into the scrap at the end, so an item that is no page item fails the
  // command with the old scrap still whole.
  std::vector<ScrapItem> copied;
  for (std::int32_t i = 0; i < d->items.Length(); ++i) {
    const UID uid = d->items.GetRef(i).GetUID();
    const ObjectData* object = data.Find(uid);
    const auto* frame = RecordIf<FrameRecord>(object);
    if (!frame) return kFailure;
    ScrapItem item{object->class_id, *frame, std::nullopt};
    if (const auto* story = data.Get<StoryRecord>(frame->story)) item.story = *story;
    copied.push_back(std::move(item));
  }
  cmd.GetSession().Part<Scrap>().items = std::move(copied);
  cmd.GetSession().Events().Add("layout", "copied " + std::to_string(d->items.Length()) + " page items");
  return kSuccess;
}

// A story as it can stand in another document: its own text and runs; the
// objects in it, its threads, changes, conditions and composition do not
// come along, and a style or value object the target lacks is dropped.
StoryRecord PastedStory(const DocumentData& target, StoryRecord s, UID frame) {
  // Clamped to the text: an own_length of 12 in a text of 20 keeps the first 12 units, a negative
  // one keeps none.
  const auto own = static_cast<std::size_t>(std::clamp<std::int32_t>(s.own_length, 0, static_cast<std::int32_t>(s.text.size())));
  s.text.erase(own);
  s.own_length = static_cast<std::int32_t>(own);
  // Cuts a run list to the kept text. With own_length 10, runs of 4, 4 and 5 become 4, 4 and 2,
  // and runs after the end are dropped.
  auto fit = [&](std::vector<StyleRunData>& runs, bool paragraph) {
    std::int32_t left = s.own_length;
    std::vector<StyleRunData> kept;
    for (StyleRunData& run : runs) {
      if (left <= 0) break;
      run.length = std::min(run.length, left);
      left -= run.length;
      const bool styleThere = paragraph ? target.Get<ParagraphStyleRecord>(run.style) != nullptr
                                        : target.Get<CharacterStyleRecord>(run.style) != nullptr;
      if (!styleThere) run.style = kInvalidUID;
      if (run.overrides) {
        for (AttributeData& a : *run.overrides) {
          if (!target.Find(a.value_object)) a.value_object = kInvalidUID;
        }
      }
      run.composition->nested_styles.reset();
      run.composition->grep_styles.reset();
      run.composition->nested_style_lengths.reset();
      kept.push_back(std::move(run));
    }
    // Runs that fall short are stretched at the last one, so that they cover the text: 4 and 3 for
    // a length of 10 become 4 and 6. An empty list stays empty.
    if (left > 0 && !kept.empty()) kept.back().length += left;
    runs = std::move(kept);
  };
  fit(s.paragraph_runs, true);
  fit(s.character_runs, false);
  s.owned_items.clear();
  s.threads.clear();
  s.changes.clear();
  s.condition_runs.clear();
  s.composed.reset();
  // Only the pasted frame is listed, even if the source story ran through several.
  s.frames = {frame};
  return s;
}

// The page under a pasteboard point (the bounding box of its corners), else 0.
UID PageAt(const DocumentData& data, const PMPoint& p) {
  // The first match in the order of data.objects wins; edges count as inside, so a point on an
  // edge shared by two pages goes to the one met first. Pages of master spreads are passed over.
  for (const auto& [uid, object] : data.objects) {
    const auto* page = RecordIf<LayoutPageRecord>(&object.record);
    const auto* spread = page ? data.Get<SpreadRecord>(page->spread) : nullptr;
    if (!spread || spread->master) continue;
    const PMRect& b = page->bounds;
    // Starts inside out, so that the first corner sets all four sides.
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (const PMPoint corner : {PMPoint(b.Left(), b.Top()), PMPoint(b.Right(), b.Top()), PMPoint(b.Left(), b.Bottom()),
                                 PMPoint(b.Right(), b.Bottom())}) {
      const PMPoint q = page->transform.Transformed(corner);
      left = std::min(left, q.x);
      right = std::max(right, q.x);
      top = std::min(top, q.y);
      bottom = std::max(bottom, q.y);
    }
    if (p.x >= left && p.x <= right && p.y >= top && p.y <= bottom) return uid;
  }
  return kInvalidUID;
}

ErrorCode RunPaste(CommandBoss& cmd) {
  ScrapData* d = ScrapDataOf(cmd);
  IDataBase* db = d ? d->target.GetDataBase() : nullptr;
  Session& session = cmd.GetSession();
  const std::vector<ScrapItem>& scrap = session.Part<Scrap>().items;
  if (!db || !session.IsOpen(&db->GetDocument()) || scrap.empty()) return kFailure;
  const UID layer = d->target.GetUID();
  if (!db->GetDocument().Data().Get<LayerRecord>(layer)) return kFailure;
  // The scrap's items named, each once, in scrap order; all of them without a list.
  std::vector<const ScrapItem*> chosen;
  for (std::size_t i = 0; i < scrap.size(); ++i) {
    // Items are named by the numbers of GetItemList. With four items, a list of 3, 1, 3 chooses
    // the first and the third, in that order; numbers beyond the scrap match nothing.
    bool named = d->items.Length() == 0;
    for (std::int32_t k = 0; k < d->items.Length() && !named; ++k) named = d->items.GetRef(k).GetUID() == i + 1;
    if (named) chosen.push_back(&scrap[i]);
  }
  if (chosen.empty()) return kFailure;

  const DocumentData& before = db->GetDocument().Data();
  UID page = PageAt(before, d->position);
  // Off every page the first spread's own UID stands in for the page, so frame.page may name a
  // spread.
  if (page == kInvalidUID && before.Root() && !before.Root()->spreads.empty()) page = before.Root()->spreads.front();
  const FrameRecord& first = chosen.front()->frame;
  const PMPoint topLeft = first.transform.Transformed(PMPoint(first.bounds.Left(), first.bounds.Top()));
  // One shift serves all items, which keeps their distances. With the first top left at (100, 50)
  // and the position (300, 80), it is (200, 30), and an item at (140, 60) lands at (340, 90).
  const PMMatrix move = PMMatrix::Translation(d->position.x - topLeft.x, d->position.y - topLeft.y);

  DocumentData& data = db->GetDocument().Edit();
  UIDList pasted(db);
  for (const ScrapItem* item : chosen) {
    FrameRecord frame = item->frame;
    frame.transform = frame.transform.Then(move);
    frame.layer = layer;
    frame.page = page;
    // These name objects of the source document and would point at unrelated ones here; the story
    // is set again below once it exists.
    frame.parent = kInvalidUID;
    frame.content = kInvalidUID;
    frame.story = kInvalidUID;
    // The frame is added first because the story's frame list needs its UID. The link back is then
    // made on the stored record, as the local frame was only the source of a copy.
    const UID uid = data.Add(item->cls, frame);
    if (item->story) {
      const UID story = data.Add(kClass_TextStory, PastedStory(data, *item->story, uid));
      data.Get<FrameRecord>(uid)->story = story;
      data.Root()->stories.push_back(story);
    }
    pasted.Append(uid);
  }
  cmd.Items() = pasted;
  session.Events().Add("layout", "pasted " + std::to_string(pasted.Length()) + " page items on layer " +
                                     std::to_string(layer));
  return kSuccess;
}

}  // namespace

void RegisterLayerAndScrapViews(ClassRegistry& classes) {
  classes.Define<LayerListView>(kClass_Document, kIID_LayerList);
  classes.Inherit(kClass_NewLayerCmd, kClass_GenericCommand);
  classes.Define<NewLayerData>(kClass_NewLayerCmd, kIID_NewLayerCmdData);
  RegisterCommandClass(kClass_NewLayerCmd, "NewLayer", &RunNewLayer);
  classes.Define<ScrapManagerView>(kClass_Session, kIID_ScrapManager);
  classes.Define<ScrapHandleView>(kClass_Scrap, kIID_ScrapHandle);
  // The same data view goes on both commands, which is why ScrapDataOf works for either.
  for (const ClassID cls : {kClass_CopyToScrapCmd, kClass_PasteFromScrapCmd}) {
    classes.Inherit(cls, kClass_GenericCommand);
    classes.Define<ScrapData>(cls, kIID_ScrapCmdData);
  }
  RegisterCommandClass(kClass_CopyToScrapCmd, "CopyToScrap", &RunCopy);
  RegisterCommandClass(kClass_PasteFromScrapCmd, "PasteFromScrap", &RunPaste);
}

}  // namespace host
