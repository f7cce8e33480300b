#pragma once
// Storing the extendedInterface flag in "id.ini". Only that key's value
// changes: every occurrence that the settings reader takes (the lines read
// after the first [Options]) gets the whole value replaced by "1" or "0";
// when there is none, the key is added as the first line of [Options]. Every
// other byte of the file stays. The new file is written beside the old one
// and renamed over it, so a failed write leaves the old file as it was.
#include <string>

#include "container/ini_options.h"

// In the "id.ini" of the general settings (beside kSettingsPluginID, else
// + 1). True when the flag is stored; then options.extendedInterface is the
// value and options.m_OptionsRead is set. False, with the record unchanged,
// when the plug-in, the file or its [Options] is missing or the write fails.
bool WriteExtendedInterface(IniOptions& options, bool value);
// The same in the "id.ini" of the given folder.
bool WriteExtendedInterfaceIn(IniOptions& options, const std::string& folder, bool value);
