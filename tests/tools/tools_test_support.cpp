/*
 * Gives each tool test a fresh world and reads back what the tools leave behind. The fixture's
 * SetUp builds that world in a fixed order: an emptied folder, settings, language, log database,
 * then users. TearDown releases the database and removes the folder. The settings, language,
 * database and user store are process-wide singletons, so tests sharing a process depend on this
 * resetting. The free functions write recordings or logs into a folder the caller names, open them
 * through the player's own code, or measure a finished file with ffprobe.
 */
#include "tests/tools/tools_test_support.h"

#include <QDir>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/language.h"
#include "app/oplog/sqlite_db.h"
#include "app/setting.h"
#include "app/user_mgr.h"
#include "platform/core/folders.h"
#include "tests/fixtures/avi_recordings/recorder_avi_builder.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"
#include "tools/convert/dlg_multi_convert.h"
#include "ui/lists/super_list.h"
#include "workspace/open/open_steps.h"

namespace toolstest {

namespace {

// A language file whose every text is its own number, from the English keys.
std::string NumbersLanguageFile() {
    // The file is made once below the home root and reused by later calls, so a changed English
    // file has no effect while the old one exists.
    const std::string path = testsupport::HomeRoot() + "/numbers";
    if (testsupport::Exists(path)) return path;
    std::istringstream english(testsupport::ReadFile(core::ProgramFolder() + "Language/english"));
    std::string texts = "[STRING]\n";
    for (std::string line; std::getline(english, line);) {
        const size_t equals = line.find('=');
        // The first "=" must also be the first non-digit: "29104=Text" passes with both at 5,
        // while "a1=b" fails with 0 against 2. Section headers carry no "=" and drop out.
        if (equals == std::string::npos || equals == 0 || line.find_first_not_of("0123456789") != equals) continue;
        texts += line.substr(0, equals) + "=" + line.substr(0, equals) + "\n";
    }
    testsupport::WriteFile(path, texts);
    return path;
}

}  // namespace

void ToolsTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = testsupport::HomeRoot() + "/" + info->test_suite_name() + "." + info->name();
    // Clears what a run that never reached TearDown may have left under the same test name.
    testsupport::RemoveTree(root_);
    ASSERT_TRUE(core::MakeFolders(root_, 0700));
    ASSERT_TRUE(core::MakeFolders(core::ConfigDir(), 0700));
    testsupport::WriteFile(core::ConfigDir() + "Player.ini", "[CONFIG]\r\n");
    CSetting::Release();
    CSetting::GetInstance()->Load(QStringList{QString::fromStdString(core::ProgramFolder()) + "tools_tests"});
    // A refused language file is accepted if text 29104 already reads "29104", which means the
    // numbers are in effect from an earlier test.
    ASSERT_TRUE(CLanguage::GetInstance()->SetLanguageFile(QString::fromStdString(NumbersLanguageFile())) ||
                CLanguage::GetString(29104) == T(29104));
    CSqliteDB::Release();
    // The result is ignored because on a first run there is no database to delete.
    std::remove((core::DataDir() + "Player/data.db").c_str());
    UseUsers({}, L"admin");
}

void ToolsTest::TearDown() {
    CSqliteDB::Release();
    testsupport::RemoveTree(root_);
}

void ToolsTest::UseUsers(const std::vector<std::wstring>& users, const std::wstring& current) {
    CUserMgr& store = CUserMgr::Instance();
    for (const auto& entry : store.GetUsers()) store.DeleteUser(entry.first);
    // Each password follows from the name, "secret-bob" for "bob". A failed assertion leaves only
    // this function: the current user stays unset and the test body goes on.
    for (const std::wstring& name : users) ASSERT_TRUE(store.AddUser(name, L"secret-" + name));
    store.SetCurrentUser(current);
}

std::string ToolsTest::NewFolder(const std::string& name) {
    const std::string folder = root_ + "/" + name;
    // An ASSERT cannot be used in a function that returns a value, so a failure is recorded and
    // the path is returned anyway.
    EXPECT_TRUE(core::MakeFolders(folder, 0700));
    return folder;
}

std::vector<OperationLogEntry> ToolsTest::LogRows() {
    std::vector<OperationLogEntry> rows;
    EXPECT_TRUE(CSqliteDB::GetInstance()->QueryAllLogs(rows));
    return rows;
}

std::vector<OperationLogEntry> ToolsTest::LogRowsOf(int code) {
    std::vector<OperationLogEntry> rows;
    for (OperationLogEntry& row : LogRows())
        if (row.operation == code) rows.push_back(std::move(row));
    return rows;
}

std::string WriteTarvikFolder(const std::string& folder, const std::vector<multifixture::TarvikRecord>& records) {
    const std::vector<uint8_t> bytes = multifixture::TarvikLogBytes(records);
    testsupport::WriteFile(folder + "/tarvik.log", std::string(bytes.begin(), bytes.end()));
    return folder;
}

multifixture::LogTime At(int year, int month, int day, int hour, int minute, int second) {
    // The year is kept as an offset from 2000 in a signed byte: 2016 becomes 16, and 2127 is the
    // last that fits.
    return {int8_t(year - 2000), int8_t(month), int8_t(day), int8_t(hour), int8_t(minute), int8_t(second)};
}

void CaptureNextBatchDialog(BatchDialogSeen& seen) {
    // Must be called before the code that opens the dialog, and `seen` must outlive the timer,
    // which holds it by reference.
    QTimer::singleShot(0, [&seen] {
        CDlgMultiConvert* dialog = CDlgMultiConvert::LatestInstance();
        if (!dialog) return;
        seen.opened = true;
        seen.modal = dialog->isModal();
        seen.combineMode = dialog->IsCombineMode();
        seen.mainWindow = dialog->MainWnd();
        for (int r = 0; r < dialog->List()->GetItemCount(); ++r) seen.firstColumn << dialog->List()->GetItemText(r, 0);
        dialog->OnCancel();
    });
}

RecordFileEntry OpenedRecordingOf(const std::string& folder, const std::string& family, int pictures) {
    std::string path;
    std::string error;
    if (family == "avi") {
        path = folder + "/H20160305-101500P1N110.avi";
        EXPECT_TRUE(avifixture::StandardAviRecording(pictures).Write(path, &error)) << error;
    } else {
        demo::DemoOptions options;
        options.channels = 1;
        options.slotCount = 1;
        // Rounds up to whole seconds: 240 pictures give 264 / 25 = 10, and 250 also give 10. The
        // exact count travels in slotPictures.
        options.slotSeconds = (pictures + 24) / 25;
        options.slotPictures = pictures;
        options.alarmSlot = -1;
        EXPECT_TRUE(demo::WriteDemoRecordings(folder, options, error)) << error;
        const QDir day(QString::fromStdString(folder + "/2016-03-05"));
        const QStringList files = day.entryList({QStringLiteral("*.264")}, QDir::Files, QDir::Name);
        EXPECT_EQ(files.size(), 1);
        if (!files.isEmpty()) path = day.filePath(files.front()).toStdString();
    }
    OpenResult result;
    OpenRecordFile(QString::fromStdString(path), result, [](bool) { return PasswordAnswer{}; }, nullptr);
    EXPECT_EQ(result.allFiles.size(), 1u) << path;
    // An empty result yields a default entry, so the test fails on the expectation above instead
    // of reading the front of an empty list.
    return result.allFiles.empty() ? RecordFileEntry{} : result.allFiles.front();
}

int ProbedPictures(const std::string& path) {
    // With -count_frames ffprobe decodes the stream and counts, rather than trusting a number in
    // the header; csv=p=0 leaves just the figure for atoi.
    const testsupport::ToolOutput probe =
        testsupport::RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                              "stream=nb_read_frames", "-of", "csv=p=0", path});
    EXPECT_EQ(probe.exitCode, 0) << path << ": " << probe.err;
    return std::atoi(probe.out.c_str());
}

}  // namespace toolstest
