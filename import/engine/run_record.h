#pragma once
// The paragraph the import is rewriting: its range in the story, the
// current position and the text about to be written. Indexes are UTF-16
// units; the paragraph's end moves as text is deleted and inserted.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/class_ids.h"
#include "host/core/interface_ids.h"
#include "host/core/interface_ptr.h"
#include "host/text/compose_scanner.h"
#include "host/text/strands.h"
#include "host/text/text_model.h"
#include "host/text/text_model_cmds.h"
#include "host/values/pm_string.h"

class QDX_DocumentInfo;

// The (name, value) string references of a bundle's attributes, in the
// order read; of two with one name the later counts. A list, not a map: it
// is filled for every run and asked once or twice.
class RunAttrs {
 public:
  void Set(std::uint32_t name, std::uint32_t value) {
    if (m_Items.capacity() == 0) m_Items.reserve(16);  // a paragraph's attributes at once
    m_Items.emplace_back(name, value);
  }
  // The value of name; null when absent.
  const std::uint32_t* Find(std::uint32_t name) const {
    for (auto it = m_Items.rbegin(); it != m_Items.rend(); ++it)
      if (it->first == name) return &it->second;
    return nullptr;
  }
  void clear() { m_Items.clear(); }

 private:
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_Items;
};

struct RunRecord {
  RunRecord(QDX_DocumentInfo* context, ITextModel* model, std::int32_t end, std::int32_t begin)
      : m_Context(context), m_TextModel(model), m_ParaStart(begin), m_ParaEnd(end), m_TRStart(begin),
        m_CurrPos(begin), m_PosTREnd(begin) {}

  static constexpr std::size_t kTextRoom = 1026;

  QDX_DocumentInfo* m_Context;
  ITextModel* m_TextModel;
  std::int32_t m_ParaStart;
  std::int32_t m_ParaEnd;
  std::int32_t m_TRStart;
  std::int32_t m_CurrPos;
  std::int32_t m_PosTREnd;
  std::u16string m_Text;
  RunAttrs m_Attrs;
  std::int32_t m_BreakKind = 0;
  std::int32_t m_PendingObjects = 0;
  std::int32_t m_UniqueID = -1;
  PMString m_FeatureText;
  bool m_SurrogateSeen = false;
  // The last source run NextTRFromSource found is a return before the
  // paragraph's last unit (it reads the unit anyway; no second look-up).
  bool m_InnerReturn = false;
  // Column breaks of the container's runs: a break record that follows a
  // break (or opens the paragraph) stands for a return of its own, one that
  // follows a character is that character's break. m_ReturnsRead counts
  // returns read and not yet matched with the document's.
  bool m_AfterCharacter = false;
  std::int32_t m_ReturnsRead = 0;
  bool m_BreakRead = false;  // a break record of any kind in this paragraph
  // The units the last step read at m_SeenAt (the story then m_SeenTotal
  // units long): a deletion right after it takes the old text from them
  // instead of reading it again. Every edit through CreateText forgets them.
  // Read in place (the chunk appended), so its room is reused; the first
  // m_SeenCount units count (a part of the run read: fewer than it holds).
  WideString m_SeenUnits;
  std::size_t m_SeenCount = 0;
  std::u16string_view Seen() const { return std::u16string_view(m_SeenUnits.GetUTF16()).substr(0, m_SeenCount); }
  std::int32_t m_SeenAt = -1;
  std::int32_t m_SeenTotal = -1;
  bool m_SeenWhole = false;  // the whole run of equal attributes there, not a part of it
  // Where the "*" the paragraph put in at its start stands while no edit
  // went at or before it (-1: not known); its removal does not read it again.
  std::int32_t m_StarAt = -1;
  // Whether the story does not track changes (it has the switch, off);
  // -1 until asked.
  std::int8_t m_Untracked = -1;
  // The paragraph's text end as last found, for m_ParaEnd and a story of
  // m_TextEndTotal units; every edit through CreateText forgets it.
  mutable std::int32_t m_TextEndFor = -1;
  mutable std::int32_t m_TextEndTotal = -1;
  mutable std::int32_t m_TextEnd = -1;

  // The story's length as the last edit through CreateText left it (read
  // after that edit), or as last read, while only the record's own edits
  // went to the story (-1: not known). A path that may change the story
  // another way (a footnote's text, a placeholder dropped, attributes
  // applied) forgets it, and the next question reads it again.
  std::int32_t Total() const {
    if (m_Total < 0) m_Total = m_TextModel->GetTotalLength();
    return m_Total;
  }
  void KnowTotal(std::int32_t total) const { m_Total = total; }
  void ForgetTotal() const { m_Total = -1; }

  // The story's views a paragraph asks for at every step and edit, each
  // asked for once (null when the story has none); the references go with
  // the record.
  IComposeScanner* Scanner() const {
    if (!m_ScannerAsked) {
      m_ScannerAsked = true;
      if (m_TextModel) m_Scanner = InterfacePtr<IComposeScanner>(m_TextModel, kIID_ComposeScanner);
    }
    return m_Scanner.get();
  }
  ITextModelCmds* Cmds() const {
    if (!m_CmdsAsked) {
      m_CmdsAsked = true;
      if (m_TextModel) m_Cmds = InterfacePtr<ITextModelCmds>(m_TextModel, kIID_TextModelCmds);
    }
    return m_Cmds.get();
  }
  // The views, the tracking answer and the known length a record of the
  // same story had go to this one (a story's views stand while it lives):
  // asked once a paragraphs set, not once a paragraph.
  void TakeViews(RunRecord& from) {
    if (from.m_TextModel != m_TextModel || &from == this) return;
    m_Scanner = std::move(from.m_Scanner);
    m_Cmds = std::move(from.m_Cmds);
    m_Owned = std::move(from.m_Owned);
    m_ScannerAsked = std::exchange(from.m_ScannerAsked, false);
    m_CmdsAsked = std::exchange(from.m_CmdsAsked, false);
    m_OwnedAsked = std::exchange(from.m_OwnedAsked, false);
    m_Untracked = std::exchange(from.m_Untracked, std::int8_t{-1});
    m_Total = std::exchange(from.m_Total, -1);
  }
  IStrand* OwnedItems() const {
    if (!m_OwnedAsked) {
      m_OwnedAsked = true;
      if (m_TextModel)
        m_Owned = InterfacePtr<IStrand>::Adopt(
            static_cast<IStrand*>(m_TextModel->QueryStrand(kClass_OwnedItemStrand, kIID_Strand)));
    }
    return m_Owned.get();
  }

 private:
  mutable InterfacePtr<IComposeScanner> m_Scanner;
  mutable InterfacePtr<ITextModelCmds> m_Cmds;
  mutable InterfacePtr<IStrand> m_Owned;
  mutable bool m_ScannerAsked = false;
  mutable bool m_CmdsAsked = false;
  mutable bool m_OwnedAsked = false;
  mutable std::int32_t m_Total = -1;
};
