#include "tests/tools/tools_test_support.h"

#include <QTimer>

#include <fstream>
#include <sstream>

#include "app/language.h"
#include "app/oplog/sqlite_db.h"
#include "app/setting.h"
#include "app/user_mgr.h"
#include "platform/core/folders.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tools/convert/dlg_multi_convert.h"
#include "ui/lists/super_list.h"

namespace toolstest {

namespace {

// A language file whose every text is its own number, from the English keys.
std::string NumbersLanguageFile() {
    const std::string path = testsupport::HomeRoot() + "/numbers";
    if (testsupport::Exists(path)) return path;
    std::istringstream english(testsupport::ReadFile(core::ProgramFolder() + "Language/english"));
    std::string texts = "[STRING]\n";
    for (std::string line; std::getline(english, line);) {
        const size_t equals = line.find('=');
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
    testsupport::RemoveTree(root_);
    ASSERT_TRUE(core::MakeFolders(root_, 0700));
    ASSERT_TRUE(core::MakeFolders(core::ConfigDir(), 0700));
    testsupport::WriteFile(core::ConfigDir() + "Player.ini", "[CONFIG]\r\n");
    CSetting::Release();
    CSetting::GetInstance()->Load(QStringList{QString::fromStdString(core::ProgramFolder()) + "tools_tests"});
    ASSERT_TRUE(CLanguage::GetInstance()->SetLanguageFile(QString::fromStdString(NumbersLanguageFile())) ||
                CLanguage::GetString(29104) == T(29104));
    CSqliteDB::Release();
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
    for (const std::wstring& name : users) ASSERT_TRUE(store.AddUser(name, L"secret-" + name));
    store.SetCurrentUser(current);
}

std::string ToolsTest::NewFolder(const std::string& name) {
    const std::string folder = root_ + "/" + name;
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
    return {int8_t(year - 2000), int8_t(month), int8_t(day), int8_t(hour), int8_t(minute), int8_t(second)};
}

void CaptureNextBatchDialog(BatchDialogSeen& seen) {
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

}  // namespace toolstest
