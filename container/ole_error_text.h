#pragma once
// Maps a failed structured-storage result code to its message and throws it
// as a FilterException, with the element name as the "%ls" argument.
#include "platform/win/hresult.h"

// The message format chosen for a result code (unformatted).
const char* OleErrorMessage(HRESULT code);

// Always throws: every storage failure is reported, however many came before.
[[noreturn]] void OleErrorText(HRESULT code, const char16_t* element_name);
