/*
 * Takes a format with its arguments and discards them unread.
 */
#include "container/debug_trace.h"

void DebugTrace(const char* /*format*/, ...) {}
