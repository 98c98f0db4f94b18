// The log page's recorder logs: real "tarvik.log" files read through the real
// engine and avsrc_multi, sorted, numbered, filtered and coloured.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTimeEdit>

#include "app/operation_code.h"
#include "app/setting.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/tools/tools_test_support.h"
#include "tools/log/dlg_panel_log.h"
#include "ui/pickers/color_palette.h"
#include "ui/pickers/color_picker.h"
#include "ui/lists/x_list_ctrl.h"
#include "workspace/engine/play_engine.h"

namespace {

using multifixture::TarvikRecord;
using testsupport::ScopedMessageBoxAnswers;
using toolstest::At;
using Row = std::vector<std::string>;

// Runs the log page's search on small record files, then checks the list, the stored events and
// the saved settings. The fixture puts its own folder chooser into the page: Search sets the
// answer, calls the page's handler and the chooser hands that answer back, so no dialog opens.
// Rows then reads the list as plain strings. The engine is started once for the suite, while the
// page is new in each test and is destroyed before the base fixture's teardown. Record kinds
// 10000, 10001 and 10002 come back in the rows as 291000, 292000 and 293000.
constexpr uint32_t kState = 10000, kOperation = 10001, kAlarm = 10002;

class MainWindowStandIn : public QWidget, public MessageReceiver {
public:
    MainWindowStandIn() : MessageReceiver(this) {}
};

class LogPageRecorderTest : public toolstest::ToolsTest {
protected:
    static void SetUpTestSuite() { InitPlayEngine(); }
    static void TearDownTestSuite() { UninitPlayEngine(); }

    void SetUp() override {
        ToolsTest::SetUp();
        page_ = std::make_unique<CDlgPanelLog>(main_);
        page_->resize(800, 600);
        page_->folderChooser = [this](const QString& start, QWidget*) {
            starts_.push_back(start);
            return QString::fromStdString(answer_);
        };
        // The pickers' colours reach the page.
        QCoreApplication::sendPostedEvents();
    }
    void TearDown() override {
        page_.reset();
        ToolsTest::TearDown();
    }

    template <typename T>
    T* Item(int id) {
        return static_cast<T*>(page_->GetDlgItem(id));
    }
    CXListCtrl& List() { return *Item<CXListCtrl>(CDlgPanelLog::kRecorderList); }

    // Number, time, kind, code and status of every row.
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        for (int r = 0; r < List().GetItemCount(); ++r) {
            Row row;
            // List column 4 is left out, so the status from column 5 ends up at index 4 of a Row.
            for (int c : {0, 1, 2, 3, 5}) row.push_back(List().GetItemText(r, c).toStdString());
            rows.push_back(row);
        }
        return rows;
    }

    void Search(const std::string& folder) {
        answer_ = folder;
        page_->OnSearch();
    }

    void SetRange(const QDateTime& from, const QDateTime& to) {
        Item<QDateEdit>(CDlgPanelLog::kDateOfStart)->setDate(from.date());
        Item<QDateTimeEdit>(CDlgPanelLog::kTimeOfStart)->setTime(from.time());
        Item<QDateEdit>(CDlgPanelLog::kDateOfEnd)->setDate(to.date());
        Item<QDateTimeEdit>(CDlgPanelLog::kTimeOfEnd)->setTime(to.time());
        Item<QCheckBox>(CDlgPanelLog::kRangeBox)->setChecked(true);
    }

    // Kinds 3, 2 (two alarms in one second), 1, 3, 1, 2 and a damaged
    // operation time, in this order in the file.
    std::string MixedFolder() {
        // The seven records give eight events, because the alarm value 0x3 has two bits set and
        // each bit becomes an event of its own: bits 0 and 1 list as 293009 and 293010, bit 8 as
        // 293001.
        return toolstest::WriteTarvikFolder(NewFolder("mixed"),
                                            {
                                                {At(2016, 3, 5, 10, 0, 5), kState, 1},
                                                {At(2016, 3, 5, 10, 0, 3), kAlarm, 0x3},
                                                {At(2016, 3, 5, 10, 0, 9), kOperation, 1},
                                                {{16, 13, 5, 99, 0, 0}, kOperation, 5},
                                                {At(2016, 3, 5, 10, 0, 1), kState, 2},
                                                {At(2016, 3, 5, 10, 0, 2), kOperation, 4},
                                                {At(2016, 3, 5, 10, 0, 0), kAlarm, 1 << 8},
                                            });
    }

    MainWindowStandIn main_;
    std::unique_ptr<CDlgPanelLog> page_;
    std::string answer_;
    std::vector<QString> starts_;
};

TEST_F(LogPageRecorderTest, EventsListByKindEarliestFirstNumberedAcross) {
    Search(MixedFolder());
    EXPECT_STREQ(page_->OpenParam().moduleName, "avsrc_multi.dll");
    ASSERT_EQ(page_->Events().size(), 8u);
    // Operations come first, then alarms, then states, each group in time order, and the number in
    // the first column runs on across the groups. The order is not by code: 291000 stands last.
    const std::vector<Row> expected = {
        {"1", "2016-03-05 10:00:02", "292000", "292004", "1"},
        {"2", "2016-03-05 10:00:09", "292000", "292001", "1"},
        // Month 13 and hour 99 print as they stand and sort as 2017-01-09 03:00.
        {"3", "2016-13-05 99:00:00", "292000", "292005", "1"},
        {"4", "2016-03-05 10:00:00", "293000", "293001", "2"},
        {"5", "2016-03-05 10:00:03", "293000", "293009", "2"},
        {"6", "2016-03-05 10:00:03", "293000", "293010", "2"},
        {"7", "2016-03-05 10:00:01", "291000", "291002", "3"},
        {"8", "2016-03-05 10:00:05", "291000", "291001", "3"},
    };
    EXPECT_EQ(Rows(), expected);

    // A kind the page does not know never shows.
    ZIDERO_EVENT_INFO other{};
    // The third SYSTEMTIME field is the day of the week, so this is 5 March 2016, 09:00, a sound
    // time: the class alone can keep the event out.
    other.time = SYSTEMTIME{2016, 3, 0, 5, 9, 0, 0, 0};
    other.eventClass = 4;
    other.code = 2001;
    // Hands the event over directly, with the page as the context pointer, so no search runs. The
    // refill that follows makes the unchanged rows the work of the filter and not of a list left
    // as it was.
    CDlgPanelLog::OnEventFound(&other, page_.get());
    page_->RefillRecorderList();
    EXPECT_EQ(Rows(), expected);
    EXPECT_FALSE(page_->IsEventShown(other));
}

TEST_F(LogPageRecorderTest, TheRangeHoldsItsBoundsAndARangeEndingBeforeItStartsSearchesNothing) {
    const std::string folder = MixedFolder();
    // Records sit exactly on both bounds, 10:00:01 and 10:00:05, and both must show. Those at
    // 10:00:00 and 10:00:09 and the damaged one fall outside, which leaves five rows.
    SetRange(QDateTime(QDate(2016, 3, 5), QTime(10, 0, 1)), QDateTime(QDate(2016, 3, 5), QTime(10, 0, 5)));
    Search(folder);
    std::vector<std::string> times;
    for (const Row& row : Rows()) times.push_back(row[1]);
    EXPECT_EQ(times, (std::vector<std::string>{"2016-03-05 10:00:02", "2016-03-05 10:00:03", "2016-03-05 10:00:03",
                                               "2016-03-05 10:00:01", "2016-03-05 10:00:05"}));

    const size_t searches = LogRowsOf(kOpRecorderLogSearch).size();
    // Ends one second before it starts. The refusal comes before the chooser and the search:
    // starts_ keeps its one entry, the five rows stay and no further log row is written.
    SetRange(QDateTime(QDate(2016, 3, 5), QTime(10, 0, 1)), QDateTime(QDate(2016, 3, 5), QTime(10, 0, 0)));
    ScopedMessageBoxAnswers boxes({IDOK});
    Search(folder);
    ASSERT_EQ(boxes.Questions().size(), 1u);
    EXPECT_EQ(boxes.Questions()[0].text, QStringLiteral("29104"));
    EXPECT_EQ(starts_.size(), 1u) << "no folder was asked for";
    EXPECT_EQ(Rows().size(), 5u);
    EXPECT_EQ(LogRowsOf(kOpRecorderLogSearch).size(), searches);
}

TEST_F(LogPageRecorderTest, AKindBoxHidesAndBringsBackItsRowsWithoutANewSearch) {
    Search(MixedFolder());
    auto* alarms = Item<QCheckBox>(CDlgPanelLog::kAlarmBox);
    // click() emits the clicked signal as a user's click would, which setChecked() does not. The
    // first click unticks, so the box has to start ticked.
    alarms->click();
    std::vector<std::string> statuses;
    for (const Row& row : Rows()) statuses.push_back(row[4]);
    EXPECT_EQ(statuses, (std::vector<std::string>{"1", "1", "1", "3", "3"}));
    // The first state row was number 7 with the alarms shown; without those three rows it becomes
    // 4, so the numbers follow the visible rows.
    EXPECT_EQ(Rows()[3][0], "4");
    alarms->click();
    EXPECT_EQ(Rows().size(), 8u);
    EXPECT_EQ(starts_.size(), 1u);
}

TEST_F(LogPageRecorderTest, TheStartStoresTheThreeColoursAndANewAlarmColourPaintsTheAlarmRows) {
    const std::string settings = core::ConfigDir() + "Player.ini";
    // SetUp alone has led to these entries. They are COLORREF values in decimal, with red in the
    // lowest byte: 255 is pure red and 0x228B22 is written as 2263842.
    EXPECT_EQ(core::ReadProfileString(settings, L"LOG", L"OperateLogColor"), std::wstring(L"0"));
    EXPECT_EQ(core::ReadProfileString(settings, L"LOG", L"AlarmLogColor"), std::wstring(L"255"));
    EXPECT_EQ(core::ReadProfileString(settings, L"LOG", L"SystemLogColor"), std::to_wstring(0x228B22));

    Search(MixedFolder());
    constexpr COLORREF kBlue = RGB(0, 0, 200);
    Item<CColorPicker>(CDlgPanelLog::kAlarmColour)->SetColor(kBlue);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(CSetting::GetInstance()->GetLogColor(2), kBlue);
    for (int r = 0; r < List().GetItemCount(); ++r) {
        const QString kind = List().GetItemText(r, 5);
        const COLORREF expected = kind == "2" ? kBlue : kind == "1" ? COLORREF(0) : COLORREF(0x228B22);
        EXPECT_EQ(List().GetRowTextColor(r), expected) << r;
    }
}

TEST_F(LogPageRecorderTest, TheChosenFolderIsKeptButARootOrACancelOrAnOverlongFolderIsNot) {
    const std::string folder = MixedFolder();
    Search(folder);
    EXPECT_EQ(CSetting::GetInstance()->GetLogLastFolder(), QString::fromStdString(folder + "/"));
    EXPECT_EQ(starts_.back(), QString());

    // Root, cancel and a path of 260 characters, the slash and 259 letters. These three still
    // count as searches, with one log row each and the old rows cleared, but the remembered folder
    // stays and is where the next chooser starts.
    const struct {
        std::string answer;
        size_t rows;
    } cases[] = {{"/", 0}, {"", 0}, {"/" + std::string(259, 'd'), 0}};
    for (const auto& c : cases) {
        const size_t searches = LogRowsOf(kOpRecorderLogSearch).size();
        Search(c.answer);
        EXPECT_EQ(Rows().size(), c.rows) << c.answer;
        EXPECT_TRUE(page_->Events().empty());
        EXPECT_EQ(LogRowsOf(kOpRecorderLogSearch).size(), searches + 1);
        EXPECT_EQ(CSetting::GetInstance()->GetLogLastFolder(), QString::fromStdString(folder + "/"));
        EXPECT_EQ(starts_.back(), QString::fromStdString(folder + "/"));
    }
}

}  // namespace

namespace {

TEST_F(LogPageRecorderTest, ThePageShowsItsBandAboveTheColouredRows) {
    Search(MixedFolder());
    page_->show();
    QCoreApplication::processEvents();
    const QImage picture = page_->grab().toImage();
    // The band's background between the controls.
    const QRgb band = picture.pixel(5, 48);
    // COLORREF keeps blue in the highest of its three colour bytes, so 0xF1EBE8 is red 232, green
    // 235, blue 241.
    EXPECT_EQ(RGB(qRed(band), qGreen(band), qBlue(band)), COLORREF(0xF1EBE8));
    // Some pixel of the first alarm row's text is drawn in red.
    const QRect row = List().visualRect(List().model()->index(3, 1));
    const QPoint origin = List().viewport()->mapTo(page_.get(), row.topLeft());
    bool red = false;
    for (int y = origin.y(); y < origin.y() + row.height(); ++y)
        for (int x = origin.x(); x < origin.x() + row.width(); ++x)
            red = red || picture.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_TRUE(red);
}

}  // namespace
