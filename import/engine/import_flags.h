#pragma once
// The import's process-wide flags, read by its responder service: set while
// the import's own open and relink commands run.
#include <cstdint>

extern std::uint8_t gImportCommandRunning;
