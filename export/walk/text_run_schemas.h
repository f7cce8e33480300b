#pragma once
// The run kinds that add one record bundle to their "TextRun[]/" folder.
// Each names the record type the bundle's columns come from; a run
// processor derives from the schemas of the bundles it may write and calls
// AddRecords with the bundle processor that writes the record(s). The
// virtual base lets one processor combine several schemas over one
// QDX_TextRun_Out.
#include "container/qdx_out_nodes.h"
#include "export/walk/qdx_text_run_out.h"

// "!1:SpecialChars{}": QDX_SpecialChar_Rec columns.
class QDX_SpecialCharsRun_Out : public virtual QDX_TextRun_Out {
 public:
  // ProcessBundle(processor, a default record, name, 0) of folder; what it
  // throws passes through.
  virtual void AddRecords(QDX_OutFolder& folder, QDX_OutBundleProcessor& processor, const char* name);
};

// "!1:PlaceHolders{}": QDX_PlaceHolder_Rec columns.
class QDX_PlaceHoldersRun_Out : public virtual QDX_TextRun_Out {
 public:
  virtual void AddRecords(QDX_OutFolder& folder, QDX_OutBundleProcessor& processor, const char* name);
};

// "!1:RefPoints{}": QDX_RefPoint_Rec columns.
class QDX_RefPointsRun_Out : public virtual QDX_TextRun_Out {
 public:
  virtual void AddRecords(QDX_OutFolder& folder, QDX_OutBundleProcessor& processor, const char* name);
};

// "!1:TextVariables{}": QDX_TextVariables_Rec columns.
class QDX_TextVariablesRun_Out : public virtual QDX_TextRun_Out {
 public:
  virtual void AddRecords(QDX_OutFolder& folder, QDX_OutBundleProcessor& processor, const char* name);
};

// "!1:ConditionalText{}": QDX_ConditionalText_Rec columns.
class QDX_ConditionalTextRun_Out : public virtual QDX_TextRun_Out {
 public:
  virtual void AddRecords(QDX_OutFolder& folder, QDX_OutBundleProcessor& processor, const char* name);
};
