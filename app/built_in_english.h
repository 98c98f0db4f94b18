// The English texts compiled into the program from the shipped English file:
// the texts shown when no language file can be read, the English one
// included. Read-only after the first call; any thread.
#pragma once

#include <QString>

#include "app/language_text_id.h"

// The shipped English file's bytes, as built.
extern const char* const kBuiltInEnglishFile;

// The text of `id` as the English file gives it, at most `limit`
// characters; empty when it has none.
QString BuiltInEnglishText(LanguageTextId id, qsizetype limit);
