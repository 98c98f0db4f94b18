// The map view's start-up and shutdown calls, filled by the program once a
// map view exists; an empty entry is skipped.
#pragma once

struct MapViewCalls {
    void (*initialize)() = nullptr;
    void (*loadSkin)(const wchar_t* skin) = nullptr;
    void (*initLanguage)(const wchar_t* language) = nullptr;
    void (*uninitialize)() = nullptr;
};

// The map view's name of interface language `language` (1 to 5); null for
// every other number, which makes no call.
const wchar_t* MapLanguageName(int language);
