// The caller's key list of the check and open exports. Keys are secrets:
// nothing here or in its callers logs a list or a matched key.
#pragma once

#include <string_view>

#include "media_source/zidero.h"

// True when one of the `keyCount` entries equals `key`; each entry is read up
// to its NUL or its 40th byte. A null list or a count below 1 holds no key.
bool KeyListHas(const ZIDERO_KEY* keys, int keyCount, std::string_view key);
