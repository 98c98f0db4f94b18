// The file page's list: the texts and colours of its rows, the played mark
// at the next fill, and what a click, a double click and the row menu's
// commands hand on, also after a header sort has reordered the rows.
#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

#include "app/language.h"
#include "app/record_alarm_lang_mgr.h"
#include "app/record_color_mgr.h"
#include "foundation/helpers/time_helpers.h"
#include "platform/core/folders.h"
#include "tests/tools/tools_test_support.h"
#include "tests/ui/toolkit_test_support.h"
#include "tools/files/dlg_file_list.h"
#include "tools/files/file_list_row.h"
#include "ui/lists/sort_header_ctrl.h"
#include "ui/lists/x_list_ctrl.h"
#include "workspace/base/player_messages.h"

namespace {

using toolstest::T;
using uitest::MessageLog;
using uitest::Posted;

// The cases fill this by position, so the order of the fields matters and trailing ones may be
// left out: {10, 2, 0} is a normal one-minute slot at 10:02:00 with four channels.
struct EntrySpec {
    int hour = 10, minute = 0, second = 0;
    uint32_t durationMs = 60000;
    const char* path = "/rec/H20160305-100000P1N010.264";
    uint32_t channels = 4;
    uint32_t alarmFlag = 0;
    uint32_t ioNames = 0;
    int32_t state = 0;
};

RecordFileEntry MakeEntry(const EntrySpec& spec) {
    RecordFileEntry entry{};
    // Shorter paths are padded with zeros. A path that fills the field is cut at its size and gets
    // no terminating NUL, which two of the cases below depend on.
    std::strncpy(entry.group.paths[0], spec.path, sizeof entry.group.paths[0]);
    entry.group.count = spec.channels;
    // The third number is the day of the week: 5 March 2016 was a Saturday, 6. The casts are
    // needed because braces refuse to narrow an int to a WORD.
    entry.group.start = {2016, 3, 6, 5, WORD(spec.hour), WORD(spec.minute), WORD(spec.second), 0};
    entry.group.durationMs = spec.durationMs;
    entry.group.alarmFlag = spec.alarmFlag;
    entry.group.ioNames.count = spec.ioNames;
    entry.state = spec.state;
    return entry;
}

// The cells as one readable line.
std::string Joined(const std::array<QString, 7>& cells) {
    return QStringList(cells.begin(), cells.end()).join(QLatin1Char('|')).toStdString();
}
std::string Joined(const FileListCells& cells) {
    QStringList texts;
    for (const QString* cell : cells) texts << *cell;
    return texts.join(QLatin1Char('|')).toStdString();
}

// Looked up while the test runs, so the expected text comes from the same manager and language as
// the row's.
QString FirstInputName() { return CRecordAlarmLangMgr::Instance().GetName(1001); }

class FileListTextsTest : public toolstest::ToolsTest {};

TEST_F(FileListTextsTest, EachEntryReadsAsItsDateTimesLengthDescriptionAndStatus) {
    // Paths that fill their field without a terminating NUL.
    std::string fullPath(260, 'x');
    fullPath[0] = '/';
    std::string fullAlarmPath(260, 'x');
    // The file name is 27 characters long and replaces the last 27 of 260, so it ends on the
    // field's very last byte. A reader that looked for a NUL would run on past the field.
    fullAlarmPath.replace(260 - 27, 27, "/H20160305-100100P1A110.264");
    const QString normal = T(10161) + " " + T(20118) + ":";
    const QString alarm = T(10160) + " " + T(20118) + ":";
    const QString played = " " + T(11181) + ":" + T(64004);
    struct Case {
        const char* name;
        EntrySpec spec;
        int index;
        std::array<QString, 7> cells;
    };
    // The description's alarm word follows the file name, while the status follows alarmFlag. The
    // last case has an alarm name and flag 0, so it reads as an alarm with the status "normal".
    // The name without a leading slash is not recognised and reads as normal despite its A.
    const std::vector<Case> cases{
        {"75 minutes",
         {10, 0, 0, 4500000},
         0,
         {"2016-03-05", "10:00:00", "11:15:00", "75:00", normal + "4", "0", "normal"}},
        {"59.9 seconds",
         {9, 5, 7, 59900},
         7,
         {"2016-03-05", "09:05:07", "09:06:06", "00:59", normal + "4", "7", "normal"}},
        {"past midnight",
         {23, 30, 0, 3600000},
         2,
         {"2016-03-05", "23:30:00", "00:30:00", "60:00", normal + "4", "2", "normal"}},
        {"alarm file with input names",
         {10, 1, 0, 30000, "/rec/H20160305-100100P1A110.264", 1, 1, 3},
         1,
         {"2016-03-05", "10:01:00", "10:01:30", "00:30", alarm + "1", "1", FirstInputName()}},
        {"alarm without input names",
         {10, 1, 0, 30000, "/rec/H20160305-100100P1A110.264", 16, 1, 0},
         3,
         {"2016-03-05", "10:01:00", "10:01:30", "00:30", alarm + "16", "3", ""}},
        {"played",
         {10, 0, 0, 1000, "/rec/H20160305-100000P1N010.264", 2, 0, 0, 1},
         4,
         {"2016-03-05", "10:00:00", "10:00:01", "00:01", normal + "2" + played, "4", "normal"}},
        {"a name that is no record name",
         {10, 0, 0, 0, "H20160305-100100P1A110.264", 1},
         5,
         {"2016-03-05", "10:00:00", "10:00:00", "00:00", normal + "1", "5", "normal"}},
        {"a start out of range",
         {25, 61, 0, 0},
         8,
         {"2016-03-05", "25:61:00", "02:01:00", "00:00", normal + "4", "8", "normal"}},
        {"a path without its NUL",
         {10, 0, 0, 0, fullPath.c_str(), 1},
         6,
         {"2016-03-05", "10:00:00", "10:00:00", "00:00", normal + "1", "6", "normal"}},
        {"an alarm path without its NUL",
         {10, 0, 0, 0, fullAlarmPath.c_str(), 1},
         9,
         {"2016-03-05", "10:00:00", "10:00:00", "00:00", alarm + "1", "9", "normal"}},
    };
    // One formatter serves all the cases in turn, so a text left over from an earlier row would
    // show up in a later one.
    FileListRowFormatter formatter(FileListTexts::Current());
    for (const Case& c : cases) {
        RecordFileEntry entry = MakeEntry(c.spec);
        // This compares pointers, not text: only the cases built from these two strings' own
        // buffers match. Neither string may change after the table is built, or the stored
        // pointers could dangle.
        for (const std::string* full : {&fullPath, &fullAlarmPath})
            if (c.spec.path == full->c_str()) std::memcpy(entry.group.paths[0], full->data(), 260);
        EXPECT_EQ(Joined(formatter.Format(entry, c.index)), Joined(c.cells)) << c.name;
    }
}

TEST_F(FileListTextsTest, TheEndReadsAsTheClockAddsTheLengthAtAnyStart) {
    // The end's time of day is worked out from the start's alone when the
    // start is an ordinary date and time; the clock's own addition decides.
    const std::vector<SYSTEMTIME> starts{
        {2016, 3, 0, 5, 10, 0, 0, 0},   {2016, 2, 0, 29, 23, 59, 59, 0}, {2015, 2, 0, 29, 23, 0, 0, 0},
        {2015, 4, 0, 31, 12, 30, 30, 0}, {1601, 1, 0, 1, 0, 0, 0, 0},    {1602, 1, 0, 1, 0, 0, 1, 0},
        {1969, 12, 0, 31, 23, 59, 0, 0}, {1970, 1, 0, 1, 0, 0, 0, 0},    {29999, 12, 0, 31, 23, 0, 0, 0},
        {30828, 9, 0, 14, 2, 0, 0, 0},   {1600, 12, 0, 31, 12, 0, 0, 0},  {2016, 0, 0, 5, 10, 0, 0, 0},
        {2016, 13, 0, 5, 10, 0, 0, 0},   {2016, 3, 0, 0, 10, 0, 0, 0},   {2016, 3, 0, 32, 10, 0, 0, 0},
        {2016, 3, 0, 5, 24, 0, 0, 0},    {2016, 3, 0, 5, 10, 60, 0, 0},  {2016, 3, 0, 5, 10, 0, 60, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
    };
    // The lengths sit around the points where the result changes: 999 ms counts as 0 seconds,
    // 86400000 is exactly one day, and 90061000 is a day, an hour, a minute and a second. The
    // largest value gives 4294967 seconds, which moves the clock on by 17:02:47 after 49 full
    // days.
    const std::vector<uint32_t> lengthsMs{0, 999, 59000, 3600000, 86399000, 86400000, 90061000, 4294967295u};
    FileListRowFormatter formatter(FileListTexts::Current());
    for (const SYSTEMTIME& start : starts) {
        for (uint32_t lengthMs : lengthsMs) {
            RecordFileEntry entry = MakeEntry({});
            entry.group.start = start;
            entry.group.durationMs = lengthMs;
            // Zeroed first, so that the expected text is 00:00:00 if the addition leaves the
            // result unwritten for a start it cannot convert.
            SYSTEMTIME end{};
            SystemTimeAddSecondsFt(&end, start, lengthMs / 1000);
            // Only the end column is compared. Its time of day wraps at midnight, and the date it
            // falls on is not shown.
            EXPECT_EQ(*formatter.Format(entry, 0)[kFileListEnd],
                      QString::asprintf("%02d:%02d:%02d", end.wHour, end.wMinute, end.wSecond))
                << start.wYear << "-" << start.wMonth << "-" << start.wDay << " " << start.wHour << ":"
                << start.wMinute << ":" << start.wSecond << " + " << lengthMs << " ms";
        }
    }
}

class FileListPageTest : public toolstest::ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        page_ = std::make_unique<CDlgFileList>(tools_, log_.Target());
        page_->resize(350, 300);
        page_->show();
        // The hook is set after the page is built, so the page has to look at tools_ itself when a
        // command runs and not at a copy taken by its constructor.
        tools_.showMultiConvert = [this](bool combine, FileListTools::KeyedEntries entries) {
            calls_.push_back({combine, std::move(entries)});
        };
        // Slots in start order: 10:00, 10:01 (alarm), 10:02.
        entries_ = {MakeEntry({10, 0, 0}), MakeEntry({10, 1, 0, 60000, "/rec/H20160305-100100P1A110.264", 4, 1, 1}),
                    MakeEntry({10, 2, 0})};
    }
    void TearDown() override {
        page_.reset();
        ToolsTest::TearDown();
    }

    CXListCtrl& List() { return *page_->List(); }
    // The start times of the entries handed to the hook.
    static std::vector<std::pair<int, int>> KeysAndMinutes(const FileListTools::KeyedEntries& entries) {
        std::vector<std::pair<int, int>> out;
        for (const auto& [key, entry] : entries) out.emplace_back(key, entry.group.start.wMinute);
        return out;
    }
    void Select(std::initializer_list<int> rows) {
        // The old selection is cleared once, before the loop, because the Select flag adds rows
        // without dropping the earlier ones. The Rows flag extends each choice to all columns.
        List().clearSelection();
        for (int row : rows)
            List().selectionModel()->select(List().model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    struct Call {
        bool combine;
        FileListTools::KeyedEntries entries;
    };
    MessageLog log_{WM_PLAYER_FILELIST, WM_PLAYER_TOPBAR};
    FileListTools tools_;
    std::vector<Call> calls_;
    std::vector<RecordFileEntry> entries_;
    std::unique_ptr<CDlgFileList> page_;
};

TEST_F(FileListPageTest, RowsShowTheirEntriesInTheirColoursAndThePlayedMarkOnlyAfterTheNextFill) {
    const QStringList headings{T(10152), T(11102), T(11103), T(10156), T(10154), "Relation", "Status"};
    ASSERT_EQ(List().GetColumnCount(), 7);
    for (int column = 0; column < 7; ++column) EXPECT_EQ(List().GetColumnHeading(column), headings[column]);
    // The last two columns have no width and so cannot be seen, but their texts are still filled
    // in, as the check of column 6 below shows.
    EXPECT_EQ(List().header()->sectionSize(5), 0);
    EXPECT_EQ(List().header()->sectionSize(6), 0);

    page_->SetFileList(FoundSlots::Publish(entries_));
    ASSERT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(List().GetItemText(1, 1), "10:01:00");
    EXPECT_EQ(List().GetRowTextColor(0), 0x42C97Bu);
    EXPECT_EQ(List().GetRowTextColor(1), CRecordColorMgr::Instance().GetColor(1001));
    // The entry keeps its alarm flag and loses only its input names. Its status turns empty and
    // its colour goes from the input's colour to black, not to the normal rows' green.
    entries_[1].group.ioNames.count = 0;
    page_->SetFileList(FoundSlots::Publish(entries_));
    EXPECT_EQ(List().GetItemText(1, 6), "");
    EXPECT_EQ(List().GetRowTextColor(1), RGB(0, 0, 0));

    const QString before = List().GetItemText(2, 4);
    // The state is already set when the page hears of the opened file, yet the row's text must
    // stay as it was. Only the next SetFileList adds the played mark.
    entries_[2].state = 1;
    page_->OnFileOpened(2);
    EXPECT_EQ(List().GetItemText(2, 4), before);
    page_->SetFileList(FoundSlots::Publish(entries_));
    EXPECT_EQ(List().GetItemText(2, 4), before + " " + T(11181) + ":" + T(64004));

    // Another language: the next fill speaks it.
    ASSERT_TRUE(
        CLanguage::GetInstance()->SetLanguageFile(QString::fromStdString(core::ProgramFolder() + "Language/english")));
    page_->SetFileList(FoundSlots::Publish(entries_));
    EXPECT_TRUE(List().GetItemText(0, 4).startsWith(CLanguage::GetString(10161) + " "))
        << List().GetItemText(0, 4).toStdString();
    // Guards the check above: if both languages had the same text here, it would pass without the
    // language having changed.
    EXPECT_NE(CLanguage::GetString(10161), T(10161));

    page_->ClearList();
    EXPECT_EQ(List().GetItemCount(), 0);
    page_->SetFileList(nullptr);
    EXPECT_EQ(List().GetItemCount(), 0);
}

TEST_F(FileListPageTest, ClicksAndDoubleClicksTellTheMainWindowTheEntry) {
    page_->SetFileList(FoundSlots::Publish(entries_));
    List().itemDoubleClicked(2);
    EXPECT_EQ(log_.Take(), (std::vector<Posted>{{WM_PLAYER_FILELIST, kFileListPlay, 2}, {WM_PLAYER_TOPBAR, 1114, 0}}));
    // With three rows the valid indexes are 0 to 2, so these are the nearest values on either
    // side. Neither may post a play message or switch the page.
    for (int outside : {-1, 3}) {
        List().itemDoubleClicked(outside);
        EXPECT_TRUE(log_.Take().empty()) << outside;
    }
    List().itemClicked(1);
    EXPECT_EQ(log_.Take(), (std::vector<Posted>{{WM_PLAYER_FILELIST, kFileListSelect, 1}}));

    // The pointer below the rows.
    const QPoint below(20, List().viewport()->height() - 5);
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(log_.Take(), (std::vector<Posted>{{WM_PLAYER_FILELIST, kFileListSelect, LPARAM(-1)}}));
    QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, below);
    // A double click below the rows may report selections again, or nothing, but must never ask to
    // play.
    for (const Posted& posted : log_.Take()) EXPECT_EQ(posted.wParam, kFileListSelect);
}

TEST_F(FileListPageTest, TheMenuOffersCombineAboveConvertAndBothHandOverTheSelectedEntries) {
    const std::unique_ptr<QMenu> menu = page_->BuildContextMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->data().toInt(), CDlgFileList::kCombineSelected);
    EXPECT_EQ(actions[0]->text(), T(11230));
    EXPECT_EQ(actions[1]->data().toInt(), CDlgFileList::kConvertSelected);
    EXPECT_EQ(actions[1]->text(), T(11004));

    // No rows: neither command reaches the hook.
    page_->OnCommand(CDlgFileList::kConvertSelected);
    page_->OnCommand(CDlgFileList::kCombineSelected);
    const std::vector<RecordFileEntry> none;
    page_->SetFileList(FoundSlots::Publish(none));
    page_->OnCommand(CDlgFileList::kConvertSelected);
    EXPECT_TRUE(calls_.empty());

    page_->SetFileList(FoundSlots::Publish(entries_));
    page_->OnCommand(CDlgFileList::kConvertSelected);
    // Leaves out row 1, so the keys 0 and 2 show that the hook receives the entries' own indexes
    // and not a running count.
    Select({0, 2});
    page_->OnCommand(CDlgFileList::kConvertSelected);
    page_->OnCommand(CDlgFileList::kCombineSelected);
    ASSERT_EQ(calls_.size(), 3u);
    EXPECT_FALSE(calls_[0].combine);
    EXPECT_TRUE(calls_[0].entries.empty()) << "rows but none selected open the dialog empty";
    EXPECT_FALSE(calls_[1].combine);
    EXPECT_EQ(KeysAndMinutes(calls_[1].entries), (std::vector<std::pair<int, int>>{{0, 0}, {2, 2}}));
    EXPECT_TRUE(calls_[2].combine);
    EXPECT_EQ(KeysAndMinutes(calls_[2].entries), KeysAndMinutes(calls_[1].entries));
}

TEST_F(FileListPageTest, AfterADescendingSortRowsStillStandForTheirOwnEntries) {
    page_->SetFileList(FoundSlots::Publish(entries_));
    CSortHeaderCtrl& header = *List().GetHeaderCtrl();
    const QPoint startHeading(header.sectionViewportPosition(1) + 10, header.height() / 2);
    // The click lands ten pixels inside the start column's heading. If that sorts upwards, a
    // second click turns the order round, so the test does not depend on which direction comes
    // first.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, startHeading);
    if (List().GetSortAscending()) QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, startHeading);
    ASSERT_EQ(List().GetSortColumn(), 1);
    ASSERT_EQ(List().GetSortAscending(), 0);
    ASSERT_EQ(List().GetItemText(0, 1), "10:02:00");

    // Row 0 now shows 10:02:00, which is entry 2, and row 2 shows entry 0. The messages must carry
    // the entry's index in the published list, not the row's position on screen.
    List().itemDoubleClicked(0);
    EXPECT_EQ(log_.Take(), (std::vector<Posted>{{WM_PLAYER_FILELIST, kFileListPlay, 2}, {WM_PLAYER_TOPBAR, 1114, 0}}));
    List().itemClicked(2);
    EXPECT_EQ(log_.Take(), (std::vector<Posted>{{WM_PLAYER_FILELIST, kFileListSelect, 0}}));

    // The top two rows are entries 2 and 1. They arrive in the order shown, and each key still
    // matches its own entry's minute.
    Select({0, 1});
    page_->OnConvertSelected();
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(KeysAndMinutes(calls_[0].entries), (std::vector<std::pair<int, int>>{{2, 2}, {1, 1}}));
}

}  // namespace
