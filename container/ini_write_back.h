#pragma once
// Storing the extendedInterface flag in "id.ini". Only that key's value
// changes: every occurrence that the settings reader takes (the lines read
// after the first [Options]) gets the whole value replaced by "1" or "0";
// when there is none, the key is added as the first line of [Options]. Every
// other byte of the file stays. The new file is written beside the old one,
// read back, and renamed over it only when every other setting reads as
// before and the flag as written (an added line can push the last setting
// out of the lines the reader takes); so a failed or refused write leaves
// the old file as it was.
#include <string>

#include "container/ini_options.h"

// In the "id.ini" of the general settings (beside kSettingsPluginID, else
// + 1). True when the flag is stored; then options.extendedInterface is the
// value and options.m_OptionsRead is set. False, with the record unchanged,
// when the plug-in, the file or its [Options] is missing, the write fails
// or the flag cannot be stored without changing another setting.
bool WriteExtendedInterface(IniOptions& options, bool value);
// The same in the "id.ini" of the given folder.
bool WriteExtendedInterfaceIn(IniOptions& options, const std::string& folder, bool value);
