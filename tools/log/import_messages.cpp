/*
 * Maps an import outcome to the log page's steps; an import without rows gets the default steps,
 * with no text and no record.
 */
#include "tools/log/import_messages.h"

ImportSteps ImportMessages(LogImportOutcome outcome) {
    switch (outcome) {
    case LogImportOutcome::CannotOpen:
        return {LanguageTextId{35065}, true, false, 0};
    case LogImportOutcome::NoRows:
        return {};
    case LogImportOutcome::InsertFailed:
        return {LanguageTextId{35066}, false, true, LanguageTextId{35067}};
    case LogImportOutcome::Done:
        return {0, false, true, LanguageTextId{35067}};
    }
    return {};
}
