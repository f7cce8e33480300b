/*
 * The five AddRecords differ only in the record type they give to AddBundle, which makes a default
 * record of that type and has the folder process a bundle under the given name with the caller's
 * processor. No state is kept between calls.
 */
#include "export/walk/text_run_schemas.h"

#include "container/qdx_records.h"

namespace {

// Prototype appears in no argument, so each caller has to name it.
template <typename Prototype>
void AddBundle(QDX_OutFolder& folder, QDX_OutBundleProcessor& processor, const char* name) {
  // A local of this call: a pointer to it kept after ProcessBundle returns would dangle.
  const Prototype prototype;
  folder.ProcessBundle(processor, prototype, name, 0);
}

}  // namespace

void QDX_SpecialCharsRun_Out::AddRecords(QDX_OutFolder& folder, QDX_OutBundleProcessor& processor,
                                         const char* name) {
  AddBundle<QDX_SpecialChar_Rec>(folder, processor, name);
}

void QDX_PlaceHoldersRun_Out::AddRecords(QDX_OutFolder& folder, QDX_OutBundleProcessor& processor,
                                         const char* name) {
  AddBundle<QDX_PlaceHolder_Rec>(folder, processor, name);
}

void QDX_RefPointsRun_Out::AddRecords(QDX_OutFolder& folder, QDX_OutBundleProcessor& processor, const char* name) {
  AddBundle<QDX_RefPoint_Rec>(folder, processor, name);
}

void QDX_TextVariablesRun_Out::AddRecords(QDX_OutFolder& folder, QDX_OutBundleProcessor& processor,
                                          const char* name) {
  AddBundle<QDX_TextVariables_Rec>(folder, processor, name);
}

void QDX_ConditionalTextRun_Out::AddRecords(QDX_OutFolder& folder, QDX_OutBundleProcessor& processor,
                                            const char* name) {
  AddBundle<QDX_ConditionalText_Rec>(folder, processor, name);
}
