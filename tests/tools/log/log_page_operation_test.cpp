// The log page's operation log on a real data.db, the administrator's
// database calls, the double click and the page's exports.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialog>
#include <QKeyEvent>

#include "app/operation_code.h"
#include "app/oplog/sqlite_db.h"
#include "foundation/shell_helpers.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_files.h"
#include "tests/support/xlsx_reader.h"
#include "tests/tools/tools_test_support.h"
#include "tools/log/dlg_panel_log.h"
#include "tools/log/import_messages.h"
#include "tools/files/player_file_panel_views.h"
#include "ui/lists/x_list_ctrl.h"
#include "workspace/base/player_messages.h"

namespace {

using testsupport::ScopedMessageBoxAnswers;
using toolstest::T;
using Row = std::vector<std::string>;

// Keeps the SYSTEMTIME of each WM_PLAYER_LOG_PLAY while the call lasts.
class PlayRecorder : public QWidget, public MessageReceiver {
public:
    // The receiver base is given this widget and the handler is registered at once, so the
    // recorder is ready before a page is built on it.
    PlayRecorder() : MessageReceiver(this) {
        OnMessage(WM_PLAYER_LOG_PLAY, [this](AppMessage& message) {
            // The parameter is a pointer to the sender's SYSTEMTIME, so the value is copied here
            // and stays readable after the sender's variable is gone.
            times.push_back(*reinterpret_cast<const SYSTEMTIME*>(message.WParam()));
            return LRESULT(1);
        });
    }
    // Times in order of arrival; the size doubles as the number of play messages received.
    std::vector<SYSTEMTIME> times;
};

// Builds a row with a caller-chosen time, so the expected order and ranges do not depend on the
// clock. Fields not set here keep their defaults.
OperationLogEntry Entry(const wchar_t* user, int code, const wchar_t* time, const wchar_t* description) {
    OperationLogEntry entry;
    entry.username = user;
    entry.operation = code;
    entry.updatetime = time;
    entry.description = description;
    return entry;
}

class LogPageOperationTest : public toolstest::ToolsTest {
protected:
    // Sets the users before building the page, because the user list and the administrator's
    // buttons depend on who is logged in. A test that opens a second time resets page_ first, so
    // the users never change under a live page.
    void Open(const std::vector<std::wstring>& users, const std::wstring& current) {
        UseUsers(users, current);
        page_ = std::make_unique<CDlgPanelLog>(main_);
        page_->resize(800, 600);
        // Delivers the events posted while the page was built and resized, so a test starts from a
        // settled page.
        QCoreApplication::sendPostedEvents();
    }
    // The page goes before the base class tears down the surroundings it was built in.
    void TearDown() override {
        page_.reset();
        ToolsTest::TearDown();
    }

    // Inside this template T is the control's type and hides the text lookup T() used elsewhere in
    // the tests. The static_cast checks nothing at run time, so the caller must name the type that
    // the id really has.
    template <typename T>
    T* Item(int id) {
        return static_cast<T*>(page_->GetDlgItem(id));
    }
    CXListCtrl& List(int id) { return *Item<CXListCtrl>(id); }

    // Reads the list as displayed, top to bottom, and keeps just the given zero-based columns in
    // the order given. An empty list yields an empty vector.
    std::vector<Row> Rows(int id, std::initializer_list<int> columns) {
        std::vector<Row> rows;
        for (int r = 0; r < List(id).GetItemCount(); ++r) {
            Row row;
            for (int c : columns) row.push_back(List(id).GetItemText(r, c).toStdString());
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<std::string> UserChoices() {
        std::vector<std::string> names;
        auto* users = Item<QComboBox>(CDlgPanelLog::kUserList);
        for (int i = 0; i < users->count(); ++i) names.push_back(users->itemText(i).toStdString());
        return names;
    }

    // Rows of three users, stored out of time order.
    void StoreThreeUsersRows() {
        CSqliteDB* db = CSqliteDB::GetInstance();
        // An ASSERT in a helper leaves the helper alone, so after a failed insert the test still
        // runs on with fewer rows. The two carol rows share 10:00:03 and differ in their
        // description, which makes the order of equal times visible.
        ASSERT_TRUE(db->InsertLogEntry(Entry(L"carol", 3, L"2016-03-05 10:00:03", L"c1")));
        ASSERT_TRUE(db->InsertLogEntry(Entry(L"bob", 14, L"2016-03-05 10:00:01", L"file a")));
        ASSERT_TRUE(db->InsertLogEntry(Entry(L"admin", 34, L"2016-03-05 10:00:02", L"")));
        ASSERT_TRUE(db->InsertLogEntry(Entry(L"bob", 3, L"2016-03-05 10:00:05", L"b2")));
        ASSERT_TRUE(db->InsertLogEntry(Entry(L"carol", 3, L"2016-03-05 10:00:03", L"c2")));
    }

    // Index 1 of the mode list shows the operation list and hides the recorder list; later
    // searches and exports then work on the operation log.
    void OperationMode() { Item<QComboBox>(CDlgPanelLog::kModeList)->setCurrentIndex(1); }

    // Writes a separate database file through its own CSqliteDB object, leaving the instance used
    // by the page alone. It is closed before the path is returned, so the page opens a finished
    // file. Widening the path byte by byte holds for ASCII paths.
    std::string MakeDatabase(const std::string& name, const std::vector<OperationLogEntry>& entries) {
        const std::string path = root_ + "/" + name;
        CSqliteDB other;
        // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(other.Open(std::wstring(path.begin(), path.end())));
        EXPECT_TRUE(other.CreateLogTable());
        for (const OperationLogEntry& entry : entries) EXPECT_TRUE(other.InsertLogEntry(entry));
        other.Close();
        return path;
    }

    // Declared before page_ and so destroyed after it: the page is built on a reference to this
    // window.
    PlayRecorder main_;
    std::unique_ptr<CDlgPanelLog> page_;
};

TEST_F(LogPageOperationTest, AUserSeesTheOwnNameAloneAndNoneOfTheDatabaseCalls) {
    Open({L"admin", L"bob", L"carol"}, L"bob");
    EXPECT_EQ(UserChoices(), std::vector<std::string>{"bob"});
    OperationMode();
    // isHidden reads the control's own state. isVisible would also depend on the parents, and Open
    // does not show the page.
    EXPECT_FALSE(Item<QWidget>(CDlgPanelLog::kOperationList)->isHidden());
    EXPECT_TRUE(Item<QWidget>(CDlgPanelLog::kRecorderList)->isHidden());
    EXPECT_TRUE(Item<QWidget>(CDlgPanelLog::kOpenDbFolder)->isHidden());
    EXPECT_TRUE(Item<QWidget>(CDlgPanelLog::kImportDb)->isHidden());

    int asked = 0;
    page_->openFileChooser = [&](const QString&) {
        ++asked;
        return QString();
    };
    int shown = 0;
    // The handler captures a local by reference, so the previous one is put back before the test
    // ends.
    const FileManagerHandler previous = SetFileManagerHandler([&](const std::wstring&, bool) { ++shown; });
    page_->OnOpenDbFolder();
    page_->OnImportDb();
    SetFileManagerHandler(previous);
    // Both counters can only grow, so a zero sum means that neither the chooser nor the file
    // manager was reached, even though the handlers were called directly and not through the
    // hidden buttons.
    EXPECT_EQ(asked + shown, 0);
    EXPECT_TRUE(LogRowsOf(kOpShowDatabaseFolder).empty());
}

TEST_F(LogPageOperationTest, TheAdministratorChoosesAmongTheUsersAndSeesEveryRowByTime) {
    Open({L"admin"}, L"admin");
    // With a single user there is nothing to choose among, so the entry for all users is absent
    // even for the administrator.
    EXPECT_EQ(UserChoices(), std::vector<std::string>{"admin"});
    page_.reset();

    Open({L"admin", L"bob", L"carol"}, L"admin");
    EXPECT_EQ(UserChoices(), (std::vector<std::string>{"11160", "admin", "bob", "carol"}));
    // The entry for all users comes first and is recognised by its item data, not its text. It
    // shifts the users by one: admin is at index 1, bob at 2, carol at 3.
    EXPECT_EQ(Item<QComboBox>(CDlgPanelLog::kUserList)->itemData(0).toInt(), CDlgPanelLog::kAllUsers);
    OperationMode();
    EXPECT_FALSE(Item<QWidget>(CDlgPanelLog::kOpenDbFolder)->isHidden());
    EXPECT_FALSE(Item<QWidget>(CDlgPanelLog::kImportDb)->isHidden());
    StoreThreeUsersRows();
    page_->OnSearch();
    // Rows are numbered after sorting by time, and the equal times keep their insertion order, c1
    // before c2. The last column joins user, operation text and description with spaces, so code
    // 34, with neither text nor description, leaves "admin" and two spaces. Code 14 has different
    // texts in the last two columns, code 3 the same one.
    EXPECT_EQ(Rows(CDlgPanelLog::kOperationList, {0, 1, 2, 3, 4}),
              (std::vector<Row>{
                  {"1", "bob", "2016-03-05 10:00:01", "10006", "bob 64004 file a"},
                  {"2", "admin", "2016-03-05 10:00:02", "", "admin  "},
                  {"3", "carol", "2016-03-05 10:00:03", "11114", "carol 11114 c1"},
                  {"4", "carol", "2016-03-05 10:00:03", "11114", "carol 11114 c2"},
                  {"5", "bob", "2016-03-05 10:00:05", "11114", "bob 11114 b2"},
              }));
    // The search records itself as one operation, yet that row is not among the five listed above.
    EXPECT_EQ(LogRowsOf(kOpOperationLogList).size(), 1u);
}

TEST_F(LogPageOperationTest, AUserAndARangeSelectTheirRowsAndABackwardRangeQueriesNothing) {
    Open({L"admin", L"bob", L"carol"}, L"admin");
    StoreThreeUsersRows();
    OperationMode();
    Item<QComboBox>(CDlgPanelLog::kUserList)->setCurrentIndex(2);  // bob
    page_->OnSearch();
    EXPECT_EQ(Rows(CDlgPanelLog::kOperationList, {2, 4}),
              (std::vector<Row>{{"2016-03-05 10:00:01", "bob 64004 file a"}, {"2016-03-05 10:00:05", "bob 11114 b2"}}));

    // The range runs from 10:00:02 to 10:00:05. Bob's row at 10:00:01 falls before it, while his
    // row at 10:00:05 equals the end and is kept, so the end is inclusive.
    Item<QDateEdit>(CDlgPanelLog::kDateOfStart)->setDate(QDate(2016, 3, 5));
    Item<QDateTimeEdit>(CDlgPanelLog::kTimeOfStart)->setTime(QTime(10, 0, 2));
    Item<QDateEdit>(CDlgPanelLog::kDateOfEnd)->setDate(QDate(2016, 3, 5));
    Item<QDateTimeEdit>(CDlgPanelLog::kTimeOfEnd)->setTime(QTime(10, 0, 5));
    Item<QCheckBox>(CDlgPanelLog::kRangeBox)->setChecked(true);
    page_->OnSearch();
    EXPECT_EQ(Rows(CDlgPanelLog::kOperationList, {2}), (std::vector<Row>{{"2016-03-05 10:00:05"}}));

    // The end now lies one second before the start. The page shows a message and leaves the row of
    // the previous search in the list.
    Item<QDateTimeEdit>(CDlgPanelLog::kTimeOfEnd)->setTime(QTime(10, 0, 1));
    ScopedMessageBoxAnswers boxes({IDOK});
    page_->OnSearch();
    ASSERT_EQ(boxes.Questions().size(), 1u);
    EXPECT_EQ(boxes.Questions()[0].text, T(29104));
    EXPECT_EQ(List(CDlgPanelLog::kOperationList).GetItemCount(), 1);
    // Three searches, three rows: the refused one is recorded too.
    EXPECT_EQ(LogRowsOf(kOpOperationLogList).size(), 3u);
}

TEST_F(LogPageOperationTest, ImportMessagesFollowTheOutcome) {
    // Zero stands for no message. withPath asks for the file path below the first text, and
    // writeOperation tells whether the import is recorded. NoRows is silent and unrecorded, while
    // InsertFailed shows its own text and still ends with the closing one.
    const struct {
        LogImportOutcome outcome;
        ImportSteps steps;
    } cases[] = {
        {LogImportOutcome::CannotOpen, {35065, true, false, 0}},
        {LogImportOutcome::NoRows, {0, false, false, 0}},
        {LogImportOutcome::InsertFailed, {35066, false, true, 35067}},
        {LogImportOutcome::Done, {0, false, true, 35067}},
    };
    for (const auto& c : cases) {
        const ImportSteps steps = ImportMessages(c.outcome);
        EXPECT_EQ(steps.first, c.steps.first);
        EXPECT_EQ(steps.withPath, c.steps.withPath);
        EXPECT_EQ(steps.writeOperation, c.steps.writeOperation);
        EXPECT_EQ(steps.closing, c.steps.closing);
    }
}

TEST_F(LogPageOperationTest, TheAdministratorImportsAnotherDatabase) {
    Open({L"admin", L"bob"}, L"admin");
    // Neither dave nor erin is a user of this program, which shows that rows are imported whoever
    // wrote them.
    const std::string full = MakeDatabase("full.db", {Entry(L"dave", 3, L"2015-01-01 00:00:01", L"d1"),
                                                      Entry(L"erin", 14, L"2015-01-01 00:00:02", L"e1")});
    const std::string empty = MakeDatabase("empty.db", {});
    const std::string text = root_ + "/notes.db";
    testsupport::WriteFile(text, "not a database, just some words\n");
    std::string answer;
    // The chooser reads answer by reference at each call, so assigning answer is enough to pick
    // the file of the next import.
    page_->openFileChooser = [&](const QString& filter) {
        EXPECT_EQ(filter, QStringLiteral("Database File(*.db)"));
        return QString::fromStdString(answer);
    };

    answer = full;
    {
        ScopedMessageBoxAnswers boxes({IDOK});
        page_->OnImportDb();
        ASSERT_EQ(boxes.Questions().size(), 1u);
        EXPECT_EQ(boxes.Questions()[0].text, T(35067));
    }
    std::vector<std::string> users;
    for (const OperationLogEntry& row : LogRows()) users.push_back(std::string(row.username.begin(), row.username.end()));
    // The imported rows come first, in their stored order. The admin row is the record of the
    // import itself, written after them.
    EXPECT_EQ(users, (std::vector<std::string>{"dave", "erin", "admin"}));
    ASSERT_EQ(LogRowsOf(kOpImportDatabase).size(), 1u);
    EXPECT_EQ(LogRowsOf(kOpImportDatabase)[0].description, std::wstring(full.begin(), full.end()));

    answer = empty;
    {
        // No answer is prepared, since a database without rows leads to no message.
        ScopedMessageBoxAnswers boxes;
        page_->OnImportDb();
    }
    answer = text;
    {
        ScopedMessageBoxAnswers boxes({IDOK});
        page_->OnImportDb();
        ASSERT_EQ(boxes.Questions().size(), 1u);
        // A file that is not a database gives the text for a failed open, a line break and the
        // chosen path.
        EXPECT_EQ(boxes.Questions()[0].text, T(35065) + "\n" + QString::fromStdString(text));
    }
    // Still dave, erin and the first import's own row: the empty database and the text file added
    // neither rows nor a record.
    EXPECT_EQ(LogRows().size(), 3u);
}

TEST_F(LogPageOperationTest, RevealingTheDatabaseShowsItsFileAndRecordsThePath) {
    Open({L"admin"}, L"admin");
    std::vector<std::pair<std::wstring, bool>> shown;
    const FileManagerHandler previous =
        SetFileManagerHandler([&](const std::wstring& path, bool reveal) { shown.emplace_back(path, reveal); });
    page_->OnOpenDbFolder();
    SetFileManagerHandler(previous);
    const std::wstring path = CSqliteDB::GetInstance()->GetPath();
    EXPECT_FALSE(path.empty());
    // The flag is true because the file itself is to be revealed, not just a folder opened.
    EXPECT_EQ(shown, (std::vector<std::pair<std::wstring, bool>>{{path, true}}));
    ASSERT_EQ(LogRowsOf(kOpShowDatabaseFolder).size(), 1u);
    EXPECT_EQ(LogRowsOf(kOpShowDatabaseFolder)[0].description, path);
}

TEST_F(LogPageOperationTest, ADoubleClickSendsTheRowsTimeToTheMainWindow) {
    Open({L"admin"}, L"admin");
    ZIDERO_EVENT_INFO event{};
    // SYSTEMTIME puts the weekday before the day: this is Saturday (6), 1 June 2013, 08:05:09.345.
    event.time = SYSTEMTIME{2013, 6, 6, 1, 8, 5, 9, 345};
    event.eventClass = 2;
    event.code = 1001;
    // Takes the page as an argument because the function is static. The found event reaches the
    // list with the refill that follows, so both calls are needed, in this order.
    CDlgPanelLog::OnEventFound(&event, page_.get());
    page_->RefillRecorderList();
    CXListCtrl& list = List(CDlgPanelLog::kRecorderList);
    ASSERT_EQ(list.GetItemText(0, 1), QStringLiteral("2013-06-01 08:05:09"));

    // Row -1 is a double click beside the rows; it must send nothing.
    list.itemDoubleClicked(-1);
    EXPECT_TRUE(main_.times.empty());
    list.itemDoubleClicked(0);
    // Read straight after the click without running an event loop, so the message has to be
    // delivered synchronously.
    ASSERT_EQ(main_.times.size(), 1u);
    const SYSTEMTIME& sent = main_.times[0];
    // The sent time is as precise as the row's text, down to the second: weekday 6 and 345
    // milliseconds both arrive as 0.
    EXPECT_EQ((std::vector<int>{sent.wYear, sent.wMonth, sent.wDayOfWeek, sent.wDay, sent.wHour, sent.wMinute,
                                sent.wSecond, sent.wMilliseconds}),
              (std::vector<int>{2013, 6, 0, 1, 8, 5, 9, 0}));
}

TEST_F(LogPageOperationTest, TheMainWindowsViewsMakeTheHiddenPageThatCallsIt) {
    UseUsers({L"admin"}, L"admin");
    PlayerFilePanelViews views;
    // The parent decides what is made: main_ can receive messages and gets the real log page,
    // while the plain widget below gets some other widget.
    auto* page = dynamic_cast<CDlgPanelLog*>(views.CreateLogPage(&main_));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentWidget(), &main_);
    EXPECT_TRUE(page->isHidden());
    ZIDERO_EVENT_INFO event{};
    event.time = SYSTEMTIME{2013, 6, 6, 1, 8, 5, 9, 0};
    event.eventClass = 3;
    event.code = 3001;
    CDlgPanelLog::OnEventFound(&event, page);
    page->RefillRecorderList();
    page->OnRecorderListDblClk(0);
    EXPECT_EQ(main_.times.size(), 1u);
    // The page is a child of main_, which outlives the test body. Deleting it here removes it from
    // its parent, so it is not deleted twice and is gone before TearDown.
    delete page;

    QWidget plain;
    QWidget* fallback = views.CreateLogPage(&plain);
    EXPECT_EQ(dynamic_cast<CDlgPanelLog*>(fallback), nullptr);
    EXPECT_EQ(fallback->parentWidget(), &plain);
}

TEST_F(LogPageOperationTest, EnterAndEscapeCloseNothing) {
    UseUsers({L"admin"}, L"admin");
    // A QDialog closes on Escape and may press its default button on Enter. A key the page ignores
    // would travel up to this host, so the page must consume all three. The host also owns and
    // deletes both children.
    QDialog host;
    PlayRecorder* main = new PlayRecorder;
    main->setParent(&host);
    CDlgPanelLog* page = new CDlgPanelLog(*main, &host);
    host.show();
    page->setFocus();
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &press);
        EXPECT_TRUE(host.isVisible()) << key;
        // Zero is also the result of a rejected dialog, so this catches an accept; a reject shows
        // in the visibility check above.
        EXPECT_EQ(host.result(), 0) << key;
    }
}

TEST_F(LogPageOperationTest, EachListExportsItsShownColumnsAndRecordsWhatWasExported) {
    Open({L"admin", L"bob"}, L"admin");
    ZIDERO_EVENT_INFO event{};
    event.time = SYSTEMTIME{2013, 6, 6, 1, 8, 5, 9, 0};
    event.eventClass = 1;
    event.code = 2001;
    CDlgPanelLog::OnEventFound(&event, page_.get());
    page_->RefillRecorderList();
    const std::string recorder = root_ + "/recorder.xlsx";
    std::string answer = recorder;
    page_->saveChooser = [&](const QString&, const QString&, const QString&) { return QString::fromStdString(answer); };
    {
        ScopedMessageBoxAnswers boxes({IDOK});
        page_->OnExportSheet();
    }
    const auto recorderSheet = testsupport::ReadXlsx(recorder);
    ASSERT_TRUE(recorderSheet);
    EXPECT_EQ(recorderSheet->name, "29102");
    // The sheet holds a header row and the four shown columns, with the row's number and time as
    // in the list.
    EXPECT_EQ(recorderSheet->Texts(), (std::vector<Row>{{"29101", "10153", "29100", "29102"},
                                                        {"1", "2013-06-01 08:05:09", "292000", "292001"}}));
    EXPECT_EQ(LogRowsOf(kOpRecorderLogExport).size(), 1u);

    OperationMode();
    CSqliteDB::GetInstance()->InsertLogEntry(Entry(L"bob", 14, L"2016-03-05 10:00:01", L"file a"));
    Item<QComboBox>(CDlgPanelLog::kUserList)->setCurrentIndex(2);  // bob
    // The export takes what the list shows, so the list must be filled first. The database also
    // holds the admin's record of the first export, but the sheet has bob's row alone.
    page_->OnSearch();
    const std::string operations = root_ + "/operations.xlsx";
    answer = operations;
    {
        ScopedMessageBoxAnswers boxes({IDOK});
        page_->OnExportSheet();
    }
    const auto operationSheet = testsupport::ReadXlsx(operations);
    ASSERT_TRUE(operationSheet);
    EXPECT_EQ(operationSheet->name, "292000");
    EXPECT_EQ(operationSheet->Texts(),
              (std::vector<Row>{{"29101", "63041", "10153", "63045", "63046"},
                                {"1", "bob", "2016-03-05 10:00:01", "10006", "bob 64004 file a"}}));
    EXPECT_EQ(LogRowsOf(kOpOperationLogExport).size(), 1u);

    // A cancelled chooser writes the operation row alone.
    answer.clear();
    page_->OnExportSheet();
    // One row from the finished export and one from the cancelled one.
    EXPECT_EQ(LogRowsOf(kOpOperationLogExport).size(), 2u);
}

}  // namespace
