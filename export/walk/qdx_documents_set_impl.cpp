/*
 * Numbers the pages of the host document, records their bounds and marks the masters in use, and
 * only then starts the processors that write the two documents. The page registry in the shared
 * context has to be complete by then, because its search by position takes the number of master
 * pages plus one as the first document page. With 4 master pages, for instance, document pages
 * start at 5. One counter runs through both loops, so the master loop must stay first.
 */
#include "export/walk/qdx_documents_set_impl.h"

#include "export/walk/container_node_names.h"
#include "export/walk/qdx_index_document_impl.h"
#include "export/walk/qdx_stories_set_impl.h"
#include "export/walk/qdx_styles_set_impl.h"
#include "export/walk/qdx_text_variable_set_impl.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/layout/page_geometry.h"
#include "host/layout/spread_interfaces.h"

namespace {

// A master spread without a name (or without the interface) goes by "None".
PMString MasterName(IDataBase* db, UID masterSpread) {
  PMString name("None");
  InterfacePtr<IMasterSpreadName> named(db, masterSpread, kIID_MasterSpreadName);
  if (named) named->GetName(name);
  return name;
}

}  // namespace

void QDX_DocumentsSet_Impl::Process(QDX_OutFolder& folder) {
  IDataBase* db = GetDataBase(m_DocInfo->GetDocumentObject());
  if (!db) return;

  InterfacePtr<IMasterSpreadList> masters(db, db->GetRootUID(), kIID_MasterSpreadList);
  if (masters) {
    const std::int32_t count = masters->GetMasterSpreadCount();
    for (std::int32_t i = 0; i < count; ++i) {
      const UID uid = masters->GetNthMasterSpreadUID(i);
      const PMString name = MasterName(db, uid);
      InterfacePtr<ISpread> spread(db, uid, kIID_Spread);
      if (spread) RecordPages(spread.get(), &name);
    }
  }

  InterfacePtr<ISpreadList> spreads(m_Document, kIID_SpreadList);
  if (spreads) {
    const std::int32_t count = spreads->GetSpreadCount();
    for (std::int32_t i = 0; i < count; ++i) {
      InterfacePtr<ISpread> spread(db, spreads->GetNthSpreadUID(i), kIID_Spread);
      if (spread) RecordPages(spread.get(), nullptr);
    }
  }

  QDX_Document_Impl document(m_DocInfo, m_Document);
  AddItem(folder, document, qdx_nodes::kMainDocument);
  QDX_IndexDocument_Impl index(m_DocInfo);
  AddItem(folder, index, qdx_nodes::kIndexDocument);
}

// m_PageCount carries on from call to call, so spreads must be passed in the order their pages are
// to be numbered. A master page is registered under its name even when its geometry cannot be had,
// which keeps the registry's size equal to the last master page number.
void QDX_DocumentsSet_Impl::RecordPages(ISpread* spread, const PMString* masterName) {
  IDataBase* db = GetDataBase(spread);
  QDX_StringsMap& strings = *m_DocInfo->GetStringsMap();
  const std::int32_t pages = spread->GetNumPages();
  for (std::int32_t i = 0; i < pages; ++i) {
    const std::int32_t number = ++m_PageCount;
    if (masterName) {
      m_DocInfo->InsertMasterPage(strings.AddString(masterName->GrabUTF16Buffer()),
                                  static_cast<std::uint32_t>(number));
    }

    PageRecord record;
    record.m_PageNumber = number;
    InterfacePtr<IGeometry> page(spread->QueryNthPage(i));
    if (page) {
      PMRect bounds;
      page->GetPageRect(bounds);
      TransformInnerRectToPasteboard(page.get(), &bounds);
      record.m_Valid = 1;
      // Look-ups read these by index: 1 is the top, 2 the right edge, 3 the bottom.
      record.m_Values = {bounds.Left(), bounds.Top(), bounds.Right(), bounds.Bottom(), 0};
    }
    m_DocInfo->m_Pages.push_back(record);

    if (!masterName) {
      // Marking changes only entries already registered under the name and does nothing for an
      // unknown one. Both sides take the name from MasterName, so a nameless master is found again
      // under "None".
      InterfacePtr<IPageMaster> master(db, spread->GetNthPageUID(i), kIID_PageMaster);
      if (master && master->HasMaster() != kFalse) {
        const PMString name = MasterName(db, master->GetMasterSpreadUID());
        m_DocInfo->SetMasterPageUsed(strings.AddString(name.GrabUTF16Buffer()));
      }
    }
  }
}

void QDX_Document_Impl::Process(QDX_OutFolder& folder) {
  QDX_StylesSet_Impl styles(m_DocInfo);
  AddStylesSet(folder, styles, qdx_nodes::kStylesSet);
  QDX_TextVariableSet_Impl variables(m_DocInfo);
  AddTextVariablesSet(folder, variables, qdx_nodes::kTextVariablesSet);
  InterfacePtr<IStoryList> stories(m_Document, kIID_StoryList);
  if (stories) {
    // The set gets a bare pointer to the story list, which the InterfacePtr above keeps alive
    // until the stories are written.
    QDX_StoriesSet_Impl storiesSet(m_DocInfo, stories.get(), m_Document);
    AddStoriesSet(folder, storiesSet, qdx_nodes::kStoriesSet);
  }
}
