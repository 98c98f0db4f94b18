/*
 * Turns a list control into a workbook in one blocking pass. Export has ChooseFile settle the
 * path, then feeds the headings and the rows to a local SheetWriter. A failed write is not
 * reported where it happens: it stops the row loop and surfaces once, from the writer's Close.
 */
#include "tools/log/list_sheet_export.h"

#include <sys/stat.h>

#include <QFileDialog>

#include <string>
#include <vector>

#include "app/language.h"
#include "foundation/helpers/debug_output.h"
#include "platform/core/clock.h"
#include "tools/log/sheet_writer.h"
#include "ui/popups/app_message_box.h"
#include "ui/lists/x_list_ctrl.h"

// An empty std::function tests false, so a missing chooser falls back to the save dialog and
// ChooseFile can call chooser_ unchecked.
CListSheetExport::CListSheetExport(SaveChooser chooser)
    : chooser_(chooser ? std::move(chooser) : SaveChooser(&CListSheetExport::AskWithSaveDialog)) {}

QString CListSheetExport::AskWithSaveDialog(const QString& title, const QString& name, const QString& filter) {
    QFileDialog dialog(nullptr, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

QString CListSheetExport::DefaultFileName(const SYSTEMTIME& now) {
    return QString::asprintf("%04d%02d%02d%02d%02d%02d.xlsx", now.wYear, now.wMonth, now.wDay, now.wHour,
                             now.wMinute, now.wSecond);
}

bool CListSheetExport::CreatePathFolders(const QString& path, bool file) {
    const std::string bytes = path.toStdString();
    // The search starts at index 1 so that the leading slash of an absolute path is not taken for
    // a folder: "/a/b/c.xlsx" creates "/a", then "/a/b".
    for (size_t slash = bytes.find('/', 1); slash != std::string::npos; slash = bytes.find('/', slash + 1))
        mkdir(bytes.substr(0, slash).c_str(), 0777);
    if (!file) mkdir(bytes.c_str(), 0777);
    // mkdir also fails for an existing folder, so its results say little and this stat alone
    // decides. For a new file it gives false, which is why ChooseFile ignores the answer.
    struct stat st {};
    return stat(bytes.c_str(), &st) == 0;
}

bool CListSheetExport::ChooseFile(QString& path) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const QString chosen = chooser_(CLanguage::GetString(35051), DefaultFileName(now), CLanguage::GetString(35055));
    if (chosen.isEmpty()) return false;
    CreatePathFolders(chosen, true);
    // The new workbook is renamed over a file; anything else stays.
    struct stat st {};
    // lstat judges a symbolic link itself, so a link is refused even when it leads to a regular
    // file. A path that does not exist yet passes.
    if (lstat(chosen.toStdString().c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        AppMessageBox(CLanguage::GetString(35054), MB_OK);
        return false;
    }
    path = chosen;
    return true;
}

void CListSheetExport::Export(CXListCtrl& list, const QString& title) {
    // The lower bound of 0 keeps a list with fewer than two columns from giving the vector below a
    // negative size.
    const int columns = std::max(0, list.GetColumnCount() - 2);
    if (list.GetItemCount() == 0) return;
    QString path;
    if (!ChooseFile(path)) return;

    SheetWriter writer;
    std::vector<std::string> cells(columns);
    for (int column = 0; column < columns; ++column) cells[column] = list.GetColumnHeading(column).toStdString();
    bool ok = writer.Open(path.toStdString()) && writer.AddSheet(title.toStdString()) && writer.AppendRow(cells);
    for (int row = 0; ok && row < list.GetItemCount(); ++row) {
        for (int column = 0; column < columns; ++column)
            cells[column] = list.GetItemText(row, column).toStdString();
        ok = writer.AppendRow(cells);
    }
    // Close is called after a failed step too: it then removes the temporary file and returns the
    // first error.
    const std::optional<std::string> error = writer.Close();
    // The header is the first row written.
    DebugPrintf("sheet export to %s, sheet \"%s\", %zu rows: %s", path.toStdString().c_str(),
                writer.SheetName().c_str(), writer.RowsWritten() ? writer.RowsWritten() - 1 : 0,
                error ? error->c_str() : "done");
    if (error)
        AppMessageBox(CLanguage::GetString(35052) + QLatin1Char('\n') + QString::fromStdString(*error), MB_OK);
    else
        AppMessageBox(QStringLiteral("%1 is OK!").arg(CLanguage::GetString(35053)), MB_OK);
}
