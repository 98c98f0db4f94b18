/*
 * Passes the process-wide start-up, skin, language and shutdown calls on to Marrowin()'s table,
 * skipping a skin or language call whose name is null.
 */
#include "views/map_adapter.h"

#include "texts/marrowin_calls.h"

void MapInitialize() { Marrowin().initialize(); }

void MapLoadSkin(const char* name) {
    constexpr qsizetype kLongestName = 260;
    if (name == nullptr) return;
    // The cut comes after decoding, so it counts UTF-16 units, not bytes of the UTF-8 input.
    Marrowin().loadSkin(QString::fromUtf8(name).left(kLongestName).toStdWString().c_str());
}

void MapInitLanguage(const wchar_t* name) {
    if (name != nullptr) Marrowin().initLanguage(name);
}

void MapUnInitialize() { Marrowin().uninitialize(); }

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

void MapDefaultMarkerCallback(int, const wchar_t*, int, int, void*) {}
