// The resource files the plug-ins ship with: they read, every key the code
// shows has a text, the dialogs have the widgets their controllers and
// observers reach, and the extension text is what the import compares.
#include <gtest/gtest.h>

#include <set>

#include "host/plugins/plugin_resources.h"
#include "host/values/pm_string.h"

namespace {

const std::string kDir = QDX_SOURCE_DIR "/resources/";

TEST(ShippedResources, DexportHasItsStringsDialogsAndClasses) {
  const host::PluginResources r = host::ReadPluginResources(kDir + "Dexport.rsrc");
  EXPECT_EQ(r.id, PluginID(0xb4f00));
  for (const char* key : {"0xb4f00kTxtExpFormatNameKey", "0xb4f00kTxtExpFileExtensionKey",
                          "0xb4f00kTxtExpAboutBoxStringKey", "0xb4f00kNewExportMenuKey",
                          "0xb4f00kNewExportOverwriteQDXStringKey", "0xb4f00kNewExportOverwritePDFStringKey",
                          "0xb4f00kNewExportFinishStringKey", "0xb4f00kImportOverwriteINDDStringKey",
                          "0xb4f00kImportEmptyFolderStringKey", "0xb4f00kImportCancelledStringKey"}) {
    const auto it = r.strings.find(PMString(key).GetUTF16());
    ASSERT_NE(it, r.strings.end()) << key;
    EXPECT_FALSE(it->second.empty()) << key;
  }
  EXPECT_EQ(r.strings.at(u"0xb4f00kTxtExpFileExtensionKey"), u"qdx");
  // Every title and label key has a text.
  auto translated = [&](const std::u16string& key) {
    return key.empty() || key == u"OK" || key == u"Cancel" || r.strings.count(key) != 0;
  };
  const std::uint32_t P = 0xb4f00;
  struct Dialog {
    std::int32_t id;
    std::uint32_t controller;
    std::vector<std::uint32_t> widgets;
  };
  const Dialog dialogs[] = {
      {710, P + 0x03, {P + 0x0b, P + 0x01, 0x602, 0x603}},
      {720, P + 0x05, {P + 0x04, P + 0x05, P + 0x01, 0x602, 0x603}},
      {730, P + 0x07, {P + 0x08, P + 0x0a, 0x602, 0x603}},
      {740, P + 0x0a, {P + 0x0d, P + 0x0f, 0x602, 0x603}},
      {750, P + 0x0c, {P + 0x0d, P + 0x0f, P + 0x08, P + 0x0a, 0x602, 0x603}},
      {760, P + 0x16, {P + 0x0d, P + 0x0f, P + 0x08, P + 0x0a, 0x602, 0x603}},
      {770, P + 0x14, {P + 0x0d, P + 0x0f, P + 0x08, P + 0x0a, 0x602, 0x603}},
      {780, P + 0x18, {P + 0x27, P + 0x2a, P + 0x28, P + 0x2b, P + 0x29, P + 0x2c, 0x602, 0x603}},
  };
  for (const Dialog& d : dialogs) {
    const host::ResourceDialog* found = r.FindDialog(d.id);
    ASSERT_TRUE(found) << d.id;
    EXPECT_EQ(found->controller, ImplementationID(d.controller)) << d.id;
    EXPECT_EQ(found->observer, ImplementationID(d.controller + 1)) << d.id;
    EXPECT_TRUE(translated(found->title)) << d.id;
    std::vector<std::uint32_t> ids;
    for (const auto& w : found->widgets) {
      ids.push_back(w.id.Get());
      EXPECT_TRUE(translated(w.label)) << d.id;
    }
    EXPECT_EQ(ids, d.widgets) << d.id;
  }
  // The about button is a tri-state button, so its 0x62B attachment is notified.
  for (std::int32_t id : {710, 720}) {
    for (const auto& w : r.FindDialog(id)->widgets) {
      if (w.id == WidgetID(P + 0x01)) {
        EXPECT_EQ(w.kind, host::WidgetKind::kTriStateButton);
      }
    }
  }
  // Actions +0x00..+0x06 run through the action component; none placed by the
  // resources sits in the submenu start-up removes.
  std::set<std::uint32_t> actions;
  for (const auto& a : r.actions) {
    actions.insert(a.action.Get());
    EXPECT_TRUE(translated(a.title));
  }
  EXPECT_EQ(actions, (std::set<std::uint32_t>{P, P + 1, P + 2, P + 3, P + 4, P + 5, P + 6}));
  for (const auto& m : r.menus) EXPECT_EQ(m.path.find("0xb4f00kNewExportMenuKey"), std::string::npos) << m.path;
}

TEST(ShippedResources, DimportHasItsStrings) {
  const host::PluginResources r = host::ReadPluginResources(kDir + "Dimport.rsrc");
  EXPECT_EQ(r.id, PluginID(0xb4f64));
  EXPECT_EQ(r.strings.at(u"0xb4f00+100file_extension RIZA"), u"qdx");
  for (const char16_t* key : {u"0xb4f00+100SDK RIZA Format", u"0xb4f00+100kCHMLIFAboutBoxStringKey",
                              u"KovrinSL [importer] Responder Service"})
    EXPECT_TRUE(r.strings.count(key)) << PMString(key).GetPlatformString();
}

}  // namespace
