#pragma once
// The host's file helpers.
#include "host/values/base_types.h"
#include "host/values/id_file.h"

namespace FileUtils {

// Copies source onto destination, replacing it. The copy is written beside
// the destination and renamed over it at the end, so a failed copy leaves an
// existing destination as it was. kFalse on any failure.
bool16 CopyFileW(const IDFile& source, const IDFile& destination);

// Appends one path component, adding the '/' separator when needed.
void AppendPath(IDFile* folder, const PMString& name);

bool16 DoesFileExist(const IDFile& file);  // a regular file
bool16 IsDirectory(const IDFile& file);

}  // namespace FileUtils
