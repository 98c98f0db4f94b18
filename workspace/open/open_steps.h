// The steps that turn a file or folder into an OpenResult through the
// engine's checks and searches: no widget, no lock, no message. The open
// worker runs them; tests and the benchmark call them directly. A stop event
// that is set ends the steps after the engine call in progress.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "app/search/record_file_entry.h"
#include "platform/core/event.h"
#include "media_source/zidero.h"
#include "workspace/open/open_result.h"
#include "workspace/engine/password_retry.h"

// The UTF-8 form of `path` for a 260-byte field. A path that does not fit
// is refused with a log line, never cut.
bool ToPathField(const QString& path, std::string& field);
// The path up to and including its last '/' or '\'; empty when it has
// neither.
QString FolderOfPath(const QString& path);
// Any folder opens as a folder, whatever its other attributes; everything
// else opens as a file.
bool OpensAsFolder(const QString& path);
// The engine recognises the file's name (a zeroed block is checked).
bool CheckRecordFileName(const QString& path);

// A found group, inserted after every entry that does not start later.
// Returns the entry's index.
size_t AddFileEntry(std::vector<RecordFileEntry>& files, const ZIDERO_FILE_GROUP& group);
// The same into the result's list, with the entry's row beside it.
void AddFoundGroup(OpenResult& result, const ZIDERO_FILE_GROUP& group);
// A found event, inserted after every event that is not later, and its row.
void AddEvent(OpenResult& result, const ZIDERO_EVENT_INFO& event);

// A folder: checked, then its days (flag 1), groups and events searched;
// when it holds no group of its own, each day is searched in turn (flag 1).
// `result` starts from OpenSeed.
void OpenRecordFolder(const QString& folder, int flag, OpenResult& result, const core::Event* stop);
// A file: checked with the saved passwords and, while it is protected, the
// prompt; then the groups that belong with it and the events of its folder.
void OpenRecordFile(const QString& path, OpenResult& result, const PasswordPrompt& prompt,
                    const core::Event* stop);
