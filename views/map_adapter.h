// The map view's process-wide calls: start-up, skin, language and shutdown,
// made once each by the program on the GUI thread, and the callback every
// CGMap starts with.
#pragma once

#include <QString>

void MapInitialize();
// `name` (UTF-8, at most 260 characters) is handed on when not null.
void MapLoadSkin(const char* name);
void MapInitLanguage(const wchar_t* name);
void MapUnInitialize();

// The map view's name of interface language `language` (1 to 5); null for
// every other number, which makes no call.
const wchar_t* MapLanguageName(int language);

// Takes no action for any code: a map without its owner's callback ignores
// its clicks.
void MapDefaultMarkerCallback(int code, const wchar_t* text, int a, int b, void* user);
