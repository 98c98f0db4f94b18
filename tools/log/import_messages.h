// What the log page tells and records after importing another operation-log
// database, by the import's outcome.
#pragma once

#include "app/language_text_id.h"
#include "app/oplog/sqlite_db.h"

struct ImportSteps {
    // Shown first (0: none), followed by a line break and the file's path
    // when `withPath`.
    LanguageTextId first = 0;
    bool withPath = false;
    // Then the import is recorded (operation 55 with the path) ...
    bool writeOperation = false;
    // ... and the closing text is shown.
    LanguageTextId closing = 0;
};

ImportSteps ImportMessages(LogImportOutcome outcome);
