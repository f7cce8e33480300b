#pragma once
// 0x2FE: commands that change a text model's text.
#include <cstdint>
#include <memory>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/document/document_data.h"
#include "host/text/text_types.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class ICommand;

class ITextModelCmds : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TextModelCmds;
  // Operation 7: a command inserting text at `at`, with a reference the
  // caller releases; run it with CmdUtils::ProcessCommand. It fails when
  // `at` is outside 0..length when it runs.
  virtual ICommand* InsertCmd(TextIndex at, std::shared_ptr<WideString> text, std::int32_t flags = 0) const = 0;
  // A command deleting the range.
  virtual ICommand* DeleteCmd(const RangeData& range) const = 0;
  // A command replacing the range with `text` (text_edit.h, ReplaceText):
  // the text model's replace, made a command here so it is logged and can
  // be failed like insert and delete.
  virtual ICommand* ReplaceCmd(const RangeData& range, std::shared_ptr<WideString> text) const = 0;
  // Commands applying attributes or a style over the range on the strand
  // `strand` (0x235 character, 0x236 paragraph; attribute_edit.h). They fail
  // for any other strand and for a range or style ApplyAttributes and
  // ApplyStyle refuse.
  virtual ICommand* ApplyAttributesCmd(const RangeData& range, host::AttributeList attributes, ClassID strand) const = 0;
  virtual ICommand* ApplyStyleCmd(const RangeData& range, UID style, ClassID strand, bool keepOverrides) const = 0;
  // Operation 5 (slot 4): a command inserting a text-variable instance: the
  // text (one character) at `at`, owned by a new instance (0xCA64) bound to
  // the document's first variable named `variableName`; without one the
  // text goes in as plain text, and the log says so.
  virtual ICommand* InsertVariableInstanceCmd(TextIndex at, std::shared_ptr<WideString> text, std::int32_t flags = 0,
                                              const WideString& variableName = WideString()) const = 0;
};
