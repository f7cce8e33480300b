// The new-colour and add-swatch commands and the swatch utility.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/command_data.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/session/document_command.h"
#include "host/session/session.h"
#include "host/text/swatch_edit.h"
#include "host/text/swatches.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// Runs the commands that make a colour swatch and that add swatches or tints to the document's
// list, and looks both up by name or percentage. RunNewColor reads the values its data view was
// given, stores a swatch record and leaves the new UID in the command's items; RunAddSwatch takes
// UIDs from its own items and appends them to the root's list. Both reach the document through
// TargetDocument and hand ApplyChecked a check and an edit. The look-ups go through the root's
// list, so a swatch not yet added there is not found.
class NewColorDataView final : public View<INewColorCmdData, CommandBoss> {
 public:
  using View::View;
  void SetColor(std::int32_t colorSpace, const K2Vector<PMReal>& components) override {
    space = colorSpace;
    values.assign(components.begin(), components.end());
    set = true;
  }
  // Tells a command whose colour was never given from one with values; RunNewColor fails while it
  // is false.
  bool set = false;
  std::int32_t space = 0;
  std::vector<double> values;
};

bool ColorFits(std::int32_t space, const std::vector<double>& values) {
  // An unknown space gives n = 0 and is refused outright; without the n != 0 test it would pass
  // with an empty list. RGB {1, 0.5, 0} fits, {255, 128, 0} fails the range, and three values for
  // CMYK fail the count.
  const std::size_t n = space == kColorSpaceRGB ? 3 : space == kColorSpaceCMYK ? 4 : 0;
  return n != 0 && values.size() == n &&
         std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v) && v >= 0 && v <= 1; });
}

// The target of data 0x1004 must be a document object.
Document* TargetDocument(CommandBoss& cmd, UID* owner) {
  InterfacePtr<ITargetData> target(cmd.Self(), kIID_TargetData);
  // Only a set ref is asked for here; that it names the document object is tested by the callers'
  // checks, which compare the owner with the root. On failure *owner keeps the caller's value.
  if (!target || !target->GetRef().IsSet()) return nullptr;
  *owner = target->GetRef().GetUID();
  return &target->GetRef().GetDataBase()->GetDocument();
}

ErrorCode RunNewColor(CommandBoss& cmd) {
  UID owner = kInvalidUID;
  Document* doc = TargetDocument(cmd, &owner);
  InterfacePtr<INewColorCmdData> colorData(cmd.Self(), PMIID{0x1F01});
  // The interface can only set the colour, so the values are read from the view class itself.
  auto* color = dynamic_cast<NewColorDataView*>(colorData.get());
  InterfacePtr<INameData> nameData(cmd.Self(), kIID_NameData);
  if (!doc || !color || !color->set) return kFailure;
  // A command without name data makes a swatch with an empty name; it does not fail.
  const std::u16string name = nameData ? nameData->GetName().GetUTF16() : std::u16string();
  const std::int32_t space = color->space;
  const std::vector<double> values = color->values;
  cmd.GetSession().Events().Add("command", "new colour \"" + win::Utf16ToUtf8(name) + "\" in space " +
                                               std::to_string(space) + " with " + std::to_string(values.size()) +
                                               " components");
  UID made = kInvalidUID;
  const ErrorCode code = ApplyChecked(
      *doc,
      [owner, space, &values](const DocumentData& d) {
        return owner == d.root && d.Root() && ColorFits(space, values) ? kSuccess : kFailure;
      },
      [&](DocumentData& d) { made = d.Add(kClass_Swatch, SwatchRecord{name, space, values}); });
  // Gives the new UID to the caller, who can pass it to the add-swatch command; this function does
  // not itself append to the root's swatch list.
  if (code == kSuccess) cmd.Items() = UIDList(doc->GetDataBase(), made);
  return code;
}

ErrorCode RunAddSwatch(CommandBoss& cmd) {
  UID owner = kInvalidUID;
  Document* doc = TargetDocument(cmd, &owner);
  const UIDList colors = cmd.Items();
  // A UID has meaning only within its own database, so items from another document are refused, as
  // is an empty list.
  if (!doc || colors.IsEmpty() || colors.GetDataBase() != doc->GetDataBase()) return kFailure;
  std::string list;
  for (std::int32_t i = 0; i < colors.Length(); ++i) list += (i ? ", " : "") + std::to_string(colors.At(i));
  cmd.GetSession().Events().Add("command", "add swatch " + list + " to the swatch list");
  return ApplyChecked(
      *doc,
      [owner, colors](const DocumentData& d) {
        if (owner != d.root || !d.Root()) return kFailure;
        for (std::int32_t i = 0; i < colors.Length(); ++i) {
          // One item that is neither swatch nor tint fails the whole command, not just that item.
          if (!d.Get<SwatchRecord>(colors.At(i)) && !d.Get<TintRecord>(colors.At(i))) return kFailure;
        }
        return kSuccess;
      },
      [colors](DocumentData& d) {
        std::vector<UID>& swatches = d.Root()->swatches;
        for (std::int32_t i = 0; i < colors.Length(); ++i) {
          // Searched anew for each item, so repeats within the items are caught too: a list {5}
          // given {7, 5, 7} becomes {5, 7}.
          if (std::find(swatches.begin(), swatches.end(), colors.At(i)) == swatches.end()) {
            swatches.push_back(colors.At(i));
          }
        }
      });
}

class SwatchUtilsView final : public View<ISwatchUtils> {
 public:
  using View::View;
  UID GetSwatchUID(IDataBase* db, const PMString& name) const override {
    if (!db) return kInvalidUID;
    const DocumentData& data = db->GetDocument().Data();
    const DocumentRecord* d = data.Root();
    if (!d) return kInvalidUID;
    for (UID uid : d->swatches) {
      // Tints share this list but have no SwatchRecord, so they are passed over here.
      const auto* s = data.Get<SwatchRecord>(uid);
      if (s && s->name == name.GetUTF16()) return uid;
    }
    return kInvalidUID;
  }
  UIDRef FindTint(const UIDRef& swatchList, UID base, PMReal percent) const override {
    if (!swatchList.IsSet()) return {};
    const DocumentData& data = swatchList.GetDataBase()->GetDocument().Data();
    const DocumentRecord* d = data.Get<DocumentRecord>(swatchList.GetUID());
    if (!d) return {};
    for (UID uid : d->swatches) {
      const auto* t = data.Get<TintRecord>(uid);
      // Percentages are floating-point, so nearly equal ones match: 50 and 50.0000000001 are the
      // same tint, 50 and 50.001 are not.
      if (t && t->base == base && std::fabs(t->percent - percent) < 1e-9) return UIDRef(swatchList.GetDataBase(), uid);
    }
    return {};
  }
};

}  // namespace

void RegisterSwatchEditViews(ClassRegistry& classes) {
  DefineCommandData(classes, kClass_NewColorCmd, true, false, true);
  classes.Define<NewColorDataView>(kClass_NewColorCmd, PMIID{0x1F01});
  RegisterCommandClass(kClass_NewColorCmd, "NewColor", &RunNewColor);
  DefineCommandData(classes, kClass_AddSwatchCmd, true, false, false);
  RegisterCommandClass(kClass_AddSwatchCmd, "AddSwatch", &RunAddSwatch);
  classes.Define<SwatchUtilsView>(kClass_Utilities, kIID_SwatchUtils);
}

}  // namespace host
