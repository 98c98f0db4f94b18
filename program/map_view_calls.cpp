/*
 * Looks a language number up in a fixed set of wide string literals, which callers never free.
 */
#include "program/map_view_calls.h"

const wchar_t* MapLanguageName(int language) {
    switch (language) {
    case 1: return L"chinese";
    case 2: return L"english";
    case 3: return L"chinese traditional";
    case 4: return L"turkey";
    case 5: return L"Portugal";
    default: return nullptr;
    }
}
