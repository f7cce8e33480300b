/*
 * Prints PMString, WideString and IDFile values as quoted text in GoogleTest messages. The
 * overloads stand in the global namespace beside their types, so argument-dependent lookup finds
 * them.
 */
#pragma once
// How test failures show host values.
#include <ostream>

#include "host/values/id_file.h"
#include "host/values/pm_string.h"

inline void PrintTo(const PMString& s, std::ostream* os) { *os << '"' << s.GetPlatformString() << '"'; }
inline void PrintTo(const WideString& s, std::ostream* os) { *os << '"' << PMString(s).GetPlatformString() << '"'; }
inline void PrintTo(const IDFile& f, std::ostream* os) { *os << "IDFile(\"" << f.GetPath() << "\")"; }
