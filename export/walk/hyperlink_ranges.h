#pragma once
// Where the document's hyperlink sources lie in each story. The host's
// utility (0x1351F op58) answers for one index at a time, and asking it at
// every unit of every run was a large share of the walk; this says at which
// units asking can find anything, so the walk asks only there and the
// utility still gives every answer (a source it cannot instantiate, a
// switched-off utility behave as before). Built in one pass over the
// document's list of sources (0x13501), the one the utility searches, each
// source's range read through its text range (0x7F000081); the walk calls
// `Forget` after it changes the text (its own "**" before a table).
#include <map>
#include <utility>
#include <vector>

#include "host/core/id_types.h"
#include "host/values/base_types.h"

class IDataBase;

class QDX_HyperlinkRanges {
 public:
  // The first index in [from, to] that a listed source of `story` covers;
  // -1 when none does.
  TextIndex FirstCovered(IDataBase* db, UID story, TextIndex from, TextIndex to);
  void Forget() { m_Built = false; }

 private:
  void Build(IDataBase* db);

  // Per story: the covered ranges [start, end), sorted, disjoint, not touching.
  std::map<UID, std::vector<std::pair<TextIndex, TextIndex>>> m_ByStory;
  IDataBase* m_Db = nullptr;
  bool m_Built = false;
};
