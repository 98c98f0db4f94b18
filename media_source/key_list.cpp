/*
 * Searches the list linearly and stops at the first match; comparison is exact and case-sensitive.
 */
#include "media_source/key_list.h"

#include <cstring>

bool KeyListHas(const ZIDERO_KEY* keys, int keyCount, std::string_view key) {
    if (keys == nullptr) return false;
    for (int i = 0; i < keyCount; ++i) {
        const std::string_view entry(keys[i], strnlen(keys[i], sizeof(ZIDERO_KEY)));
        if (entry == key) return true;
    }
    return false;
}
