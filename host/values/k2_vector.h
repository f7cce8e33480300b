#pragma once
// The host's vector, as plug-ins hand lists (of files, of IDs) to commands.
#include <vector>

template <class T>
using K2Vector = std::vector<T>;
