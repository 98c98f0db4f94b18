// Exports the rows of a report list into a new workbook (.xlsx): the list's
// columns but the last two (the hidden relation and status columns), the
// headings as the first row, then every row in displayed order, each cell as
// its text. The user picks the file; the outcome is told in message boxes.
// The exporter keeps no state between exports. User-interface thread only;
// it blocks that thread until the file is written.
#pragma once

#include <QString>

#include <functional>

#include "platform/core/win_types.h"

class CXListCtrl;

class CListSheetExport {
public:
    // Asks for the file to write: (title, proposed name, filter) -> path,
    // empty when cancelled. The default asks with the save dialog, which adds
    // the ".xlsx" suffix and asks before replacing a file.
    using SaveChooser = std::function<QString(const QString& title, const QString& name, const QString& filter)>;

    explicit CListSheetExport(SaveChooser chooser = {});

    // `title` names the sheet. A list without rows exports nothing and asks
    // nothing.
    void Export(CXListCtrl& list, const QString& title);
    // True with `path` set when the export may go on: a file was chosen, its
    // folders exist, and it is not something other than a file.
    bool ChooseFile(QString& path);
    // Creates every folder along the '/'-separated path (the last part too
    // unless `file`); existing folders and failures are passed over. True when
    // the path exists afterwards.
    static bool CreatePathFolders(const QString& path, bool file);
    // "YYYYMMDDhhmmss.xlsx" of the local time.
    static QString DefaultFileName(const SYSTEMTIME& now);

    static QString AskWithSaveDialog(const QString& title, const QString& name, const QString& filter);

private:
    SaveChooser chooser_;
};
