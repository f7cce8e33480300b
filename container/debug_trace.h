#pragma once
// The debug trace of the walks and readers. Its texts only name code paths;
// it writes nothing and has no effect.
void DebugTrace(const char* format, ...);
