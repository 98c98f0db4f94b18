// What the tools' tests share: fresh settings, texts that are their own
// numbers, a fresh operation-log database, a clean user store with a chosen
// current user, folders of real recorder logs, and a look at the batch
// dialog a call opens.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "app/oplog/operation_log_entry.h"
#include "app/search/record_file_entry.h"
#include "tests/fixtures/multi_recordings/event_log_builder.h"

class QWidget;

namespace toolstest {

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Empties the user store, adds `users` and logs `current` in.
    void UseUsers(const std::vector<std::wstring>& users, const std::wstring& current);
    // A new folder below the test's own one.
    std::string NewFolder(const std::string& name);
    // Every row of the player's operation log, in id order.
    std::vector<OperationLogEntry> LogRows();
    // The rows of one operation code.
    std::vector<OperationLogEntry> LogRowsOf(int code);

    std::string root_;
};

// A folder holding "tarvik.log" with these records.
std::string WriteTarvikFolder(const std::string& folder, const std::vector<multifixture::TarvikRecord>& records);

multifixture::LogTime At(int year, int month, int day, int hour, int minute, int second);

// What the next batch dialog showed once it ran: its mode, its main window
// and the first column of its rows.
struct BatchDialogSeen {
    bool opened = false;
    bool modal = false;
    bool combineMode = false;
    QWidget* mainWindow = nullptr;
    QStringList firstColumn;
};
// Once the event loop runs (inside the dialog's modal run), reads the batch
// dialog into `seen` and cancels it; `seen` stays unopened when none is up.
void CaptureNextBatchDialog(BatchDialogSeen& seen);

// A one-channel recording of `pictures` at 25 a second (240: 9.6 s, not a
// whole number of seconds), written into `folder` by the project's writers
// ("avi": a recorder AVI, "264": a demo recording), and the entry the
// player's open makes of it.
RecordFileEntry OpenedRecordingOf(const std::string& folder, const std::string& family, int pictures);

// The pictures ffprobe decodes of the first video stream of `path`.
int ProbedPictures(const std::string& path);

// The text of a number, as the numbers' language file gives it.
inline QString T(int id) { return QString::number(id); }

}  // namespace toolstest
