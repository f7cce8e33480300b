/*
 * Holds the storage of the import's process-wide flag, zero at start.
 */
#include "import/engine/import_flags.h"

std::uint8_t gImportCommandRunning = 0;
