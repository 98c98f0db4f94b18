// The file panel's criteria column on its own, with a recording main
// window: type-box clicks and what the search then reads, the layout of the
// type boxes and of the panel's pages, the time range, the buttons' requests
// and the question on a mounted volume.
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/operation_code.h"
#include "app/setting.h"
#include "foundation/drawing_helpers.h"
#include "platform/core/clock.h"
#include "platform/gui/device_notices.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"
#include "tests/tools/tools_test_support.h"
#include "tests/ui/toolkit_test_support.h"
#include "tools/files/criteria_layout.h"
#include "tools/files/dlg_file_channel.h"
#include "tools/files/dlg_file_list.h"
#include "tools/files/dlg_file_type.h"
#include "tools/files/dlg_preview.h"
#include "tools/files/dlg_panel_file.h"
#include "tools/files/file_panel_layout.h"
#include "ui/skin/cx_button.h"
#include "workspace/base/player_messages.h"

namespace {

using toolstest::T;
using uitest::MessageLog;
using uitest::Posted;

// The main window as the drive messages reach it: each message with the
// text its wParam points to, read during the call.
class DriveMessageLog : public QObject, public MessageReceiver {
public:
    // The text is a copy, so it stays readable after the sender's own string is gone. The
    // defaulted comparison lets a test compare a whole list of messages at once, in the order they
    // were sent.
    struct Sent {
        UINT message;
        QString text;
        bool operator==(const Sent&) const = default;
    };
    // One handler serves both drive messages and answers 1 to the sender. It captures this, so the
    // log has to stay in place for as long as messages can arrive.
    DriveMessageLog() : MessageReceiver(this) {
        for (UINT message : {WM_PLAYER_USB_COPY, WM_PLAYER_USB_OPEN})
            OnMessage(message, [this](AppMessage& m) {
                // wParam is read as a pointer to a QString without a check, so whoever sends
                // either message must pass one that lives until the call returns.
                sent.push_back({m.Message(), *reinterpret_cast<const QString*>(m.WParam())});
                return LRESULT(1);
            });
    }
    std::vector<Sent> sent;
};

// GoogleTest finds this by argument lookup and uses it to print a readable message number and
// folder when a comparison of sent messages fails.
void PrintTo(const DriveMessageLog::Sent& s, std::ostream* os) {
    *os << "{" << s.message << ", " << s.text.toStdString() << "}";
}

// 12:00 of 2024-02-10, a Saturday, in the tests' zone (UTC+8).
class FilePanelCriteriaTest : public toolstest::ToolsTest {
protected:
    // The clock is set before the panel is built because the date fields take their defaults from
    // it: 04:00 UTC is 12:00 in the tests' zone, so the range starts out as the whole of
    // 2024-02-10.
    void SetUp() override {
        ToolsTest::SetUp();
        core::TestClock::SetWallTime(testsupport::MakeSystemTime(2024, 2, 10, 4, 0, 0));
        FilePageLink link;
        link.mainWindow = mainWindow_.Target();
        link.mainReceiver = &drives_;
        // The top bar's tabs end on the panel's top edge.
        link.pageTabs = [this] {
            // A tab is 104 by 46 pixels and placed 46 above the panel, so its last row is y -1.
            // Starting at x 400 it covers 400 to 503. The lambda reads panel_ when it is called,
            // and panel_ is null until the constructor below has returned.
            const auto global = [this](int x) { return QRect(panel_->mapToGlobal(QPoint(x, -46)), QSize(104, 46)); };
            return std::make_pair(global(400), global(510));
        };
        panel_ = std::make_unique<CDlgPanelFile>(tools_, link);
        // The expected rectangles rest on this size: 350 pixels of criteria column leave 928 for
        // the lanes and thumbnails.
        panel_->resize(1278, 649);
        panel_->show();
    }
    void TearDown() override {
        // The panel goes first, while the tools, the message logs and the test clock it was built
        // with are still there.
        panel_.reset();
        core::TestClock::Reset();
        ToolsTest::TearDown();
    }

    CDlgFileType& Criteria() { return panel_->Criteria(); }
    // The indices of the shown boxes that show a tick.
    std::vector<int> Marks() {
        // isVisible() is true only while the parents are shown too, so this needs the shown panel
        // from SetUp. A hidden box that is still ticked does not count.
        std::vector<int> marks;
        for (int i = 0; i < TypeSelection::kBoxCount; ++i)
            if (Criteria().TypeBox(i)->isVisible() && Criteria().TypeBox(i)->isChecked()) marks.push_back(i);
        return marks;
    }
    QRect BoxRect(int i) { return Criteria().TypeBox(i)->geometry(); }
    // A type box is 12 pixels tall, or as tall as its text.
    static int TypeBoxHeight() { return std::max(12, QFontMetrics(CreateIconTitleFont(12, 400)).height()); }
    // On the box's mark, where the user clicks.
    void ClickBox(int i) {
        QCheckBox* box = Criteria().TypeBox(i);
        // x 5 falls on the tick mark at the box's left end. Half the height keeps the click on the
        // box whatever the font makes of its height.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    }

    FileListTools tools_;
    MessageLog mainWindow_{WM_PLAYER_SELECTFILE, WM_COMMAND, WM_PLAYER_OPEN_FOLDER};
    DriveMessageLog drives_;
    // Declared last so that it is destroyed before the tools and logs above it, which it refers
    // to.
    std::unique_ptr<CDlgPanelFile> panel_;
};

// Windows rectangles and points as Qt's, which compare and print.
QRect CriteriaQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
QPoint CriteriaQPoint(const POINT& p) { return QPoint(p.x, p.y); }

// Both ends are included: Range(1, 19) gives 19 values. A start above the end gives an empty list.
std::vector<int> Range(int from, int to) {
    std::vector<int> values;
    for (int i = from; i <= to; ++i) values.push_back(i);
    return values;
}

TEST_F(FilePanelCriteriaTest, ClicksOnTheTypeBoxesTickWhatTheSearchReads) {
    // The default columns: all types, then 1001-1008, 1017-1020, 1101-1107.
    ASSERT_EQ(Criteria().Columns().size(), 20u);
    // The position in this list is the box index: box 3 stands for 1003, and box 13 for 1101
    // because the codes jump after 1008 and 1020. The -1 of box 0 means no filter by type.
    const std::vector<int> codes{-1,   1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1017,
                                 1018, 1019, 1020, 1101, 1102, 1103, 1104, 1105, 1106, 1107};
    std::vector<int> allButFour = Range(1, 19);
    // Index 3 of a list starting at 1 is box 4. The code list below has lost its leading -1, so
    // its index 3 is 1004, the code of the same box.
    allButFour.erase(allButFour.begin() + 3);
    std::vector<int> codesButFour(codes.begin() + 1, codes.end());
    codesButFour.erase(codesButFour.begin() + 3);
    std::vector<int> everyBoxThenFour = Range(1, 19);
    // With all boxes ticked, a second click on box 4 unticks it and box 0 as well, which is why
    // the expected marks start at 1.
    everyBoxThenFour.push_back(4);
    struct Case {
        const char* name;
        std::vector<int> clicks;
        std::vector<int> marks;
        std::vector<int> types;
    };
    // Ticked marks and an active filter are not the same. After 3, 5, 0 every box shows a tick but
    // the search reads -1; a further click on 3 then leaves 3 alone ticked instead of unticking
    // it. Unticking the last box also reads as -1, never as an empty list.
    const std::vector<Case> cases{
        {"reset", {}, {0}, {-1}},
        {"one box", {3}, {3}, {1003}},
        {"two boxes", {3, 13}, {3, 13}, {1003, 1101}},
        {"the last box unticked", {3, 3}, {}, {-1}},
        {"every box ticked", Range(1, 19), Range(0, 19), {-1}},
        {"all types while ticked", {0}, {0}, {-1}},
        {"all types from a partial selection", {3, 5, 0}, Range(0, 19), {-1}},
        {"then one box: the marks show the filter", {3, 5, 0, 3}, {3}, {1003}},
        {"all types twice", {3, 0, 0}, {0}, {-1}},
        {"one box out of every box", everyBoxThenFour, allButFour, codesButFour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty map keeps the columns and puts the ticks back to box 0 alone, so no case
        // depends on the clicks of the one before.
        Criteria().SetAlarmTypeList({});
        for (int index : c.clicks) ClickBox(index);
        EXPECT_EQ(Marks(), c.marks);
        EXPECT_EQ(Criteria().GetCheckedAlarmTypes(), c.types);
    }
}

TEST_F(FilePanelCriteriaTest, TypeBoxesFillTwoColumnsUnderTheAllTypesBox) {
    struct Case {
        const char* name;
        int columns;
        bool valid;
        int placed, rows, groupBottom;
    };
    // The column count includes the all-types box. The other boxes split over two columns, rounded
    // up and capped at 13 rows: 19 types need 10 rows, and 30 types fill 2 x 13 places, 27 with
    // box 0. The group ends at 196 + 18 per row, so 10 rows give 376 and 13 give 430.
    const std::vector<Case> cases{
        {"default columns", 20, true, 20, 10, 376},
        {"30 found types", 31, true, 27, 13, 430},
        {"all types alone", 1, true, 1, 0, 196},
        {"one type", 2, true, 2, 1, 214},
        {"no columns", 0, false, 0, 0, 0},
    };
    const RECT client{0, 0, 350, 649};
    const RECT group = CriteriaFixedLayout().typeGroup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CriteriaPlacement p = CriteriaLayout(c.columns, client, group, SIZE{76, 24}, 24);
        ASSERT_EQ(p.valid, c.valid);
        // Without columns there is no box 0 to place, and the rest of the result is not looked at.
        if (!c.valid) continue;
        EXPECT_EQ(p.placed, c.placed);
        EXPECT_EQ(CriteriaQRect(p.boxes[0]), CriteriaQRect(RECT{10, 172, 70, 186}));
        // Boxes run down the first column, then the second: with 10 rows, box 11 gives column 1,
        // row 0, thus x 167, y 192. With box 0 alone the loop body does not run, so zero rows
        // never become a divisor.
        for (int box = 1; box < p.placed; ++box) {
            const int column = (box - 1) / c.rows, row = (box - 1) % c.rows;
            const int x = 10 + 157 * column, y = 192 + 18 * row;
            EXPECT_EQ(CriteriaQRect(p.boxes[size_t(box)]), QRect(x, y, column == 0 ? 155 : 165, 12)) << box;
        }
        EXPECT_EQ(CriteriaQRect(p.typeGroup), CriteriaQRect(RECT{group.left, group.top, group.right, c.groupBottom}));
        // The search button ends at the group's right edge, 6 pixels below it, and the file list
        // takes what remains from 34 below. For a group ending at 376 the list starts at 410 and
        // is 239 tall.
        EXPECT_EQ(CriteriaQPoint(p.search), QPoint(group.right - 76, c.groupBottom + 6));
        EXPECT_EQ(CriteriaQPoint(p.selectFolder), QPoint(171, 24));
        EXPECT_EQ(CriteriaQRect(p.fileList), QRect(0, c.groupBottom + 34, 348, 649 - c.groupBottom - 34));
    }
}

TEST_F(FilePanelCriteriaTest, FoundTypesRebuildTheBoxesAndAnEmptyMapKeepsThem) {
    // Default columns: 10 boxes in the first column, 9 in the second.
    EXPECT_EQ(BoxRect(10), QRect(10, 192 + 18 * 9, 155, TypeBoxHeight()));
    EXPECT_EQ(BoxRect(11), QRect(167, 192, 165, TypeBoxHeight()));
    EXPECT_EQ(BoxRect(19), QRect(167, 192 + 18 * 8, 165, TypeBoxHeight()));
    // Box 20 exists although no column uses it; unused boxes are hidden, not removed.
    EXPECT_FALSE(Criteria().TypeBox(20)->isVisible());

    EventRowMap thirty;
    // Codes 1101 to 1130, so after the rebuild box i stands for 1100 + i.
    for (int i = 0; i < 30; ++i) thirty[1101 + i] = QStringLiteral("Event %1").arg(i + 1);
    Criteria().SetAlarmTypeList(thirty);
    ASSERT_EQ(Criteria().Columns().size(), 31u);
    EXPECT_EQ(Criteria().TypeBox(0)->text(), T(11160));
    EXPECT_EQ(Criteria().TypeBox(1)->text(), "Event 1");
    EXPECT_EQ(BoxRect(13), QRect(10, 192 + 18 * 12, 155, TypeBoxHeight()));
    EXPECT_EQ(BoxRect(14), QRect(167, 192, 165, TypeBoxHeight()));
    EXPECT_EQ(BoxRect(26), QRect(167, 192 + 18 * 12, 165, TypeBoxHeight()));
    // The 27th type has a box but no place; the boxes end there.
    EXPECT_TRUE(BoxRect(27).isEmpty());
    // QRect::bottom() is the last row inside the rectangle, hence the 1 added to compare with the
    // layout's exclusive edge of 430.
    EXPECT_EQ(Criteria().Control(CDlgFileType::kTypeGroup)->geometry().bottom() + 1, 430);
    EXPECT_EQ(Criteria().Control(CDlgFileType::kSearch)->y(), 436);
    EXPECT_EQ(Criteria().FileList().geometry(), QRect(0, 464, 348, 649 - 464));

    // Box 2 stood for 1002 before the rebuild; reading 1102 shows that the codes changed along
    // with the texts.
    ClickBox(2);
    EXPECT_EQ(Criteria().GetCheckedAlarmTypes(), std::vector<int>{1102});
    Criteria().SetAlarmTypeList({});
    EXPECT_EQ(Criteria().Columns().size(), 31u);
    EXPECT_EQ(Criteria().TypeBox(2)->text(), "Event 2");
    EXPECT_EQ(Marks(), std::vector<int>{0});
    EXPECT_EQ(Criteria().GetCheckedAlarmTypes(), std::vector<int>{-1});
}

TEST_F(FilePanelCriteriaTest, TheCriteriaColumnIs500PixelsWideOnlyWithResolutionChoiceOne) {
    const RECT client{0, 0, 1278, 649};
    // The choice is matched exactly, not as a threshold: 2 falls back to 350 like 0.
    for (const auto& [moniParam, width] : std::vector<std::pair<int, int>>{{0, 350}, {1, 500}, {2, 350}}) {
        SCOPED_TRACE(moniParam);
        const FilePanelPlacement p = FilePanelLayout(client, moniParam);
        EXPECT_EQ(CriteriaQRect(p.criteria), QRect(0, 0, width, 649));
        EXPECT_EQ(CriteriaQRect(p.channels), QRect(width, 0, 1278 - width, 162));
        EXPECT_EQ(CriteriaQRect(p.thumbnails), QRect(width, 162, 1278 - width, 649 - 162));
    }
    EXPECT_EQ(Criteria().geometry(), QRect(0, 0, 350, 649));
    EXPECT_EQ(panel_->Channels().geometry(), QRect(350, 0, 928, 162));
    // The panel reads the setting at each size change.
    CSetting::GetInstance()->SetMoniParam(1);
    // The height grows by one pixel because Qt sends no resize event for an unchanged size, and
    // the new setting would then not be read.
    panel_->resize(1278, 650);
    EXPECT_EQ(Criteria().geometry(), QRect(0, 0, 500, 650));
    EXPECT_EQ(panel_->Previews().geometry(), QRect(500, 162, 778, 650 - 162));
}

TEST_F(FilePanelCriteriaTest, TheTimeRangeKeepsAStartAfterTheEnd) {
    SYSTEMTIME start{}, end{};
    Criteria().GetTimeRange(start, end);
    EXPECT_EQ(testsupport::SystemTimeText(start), "2024-02-10 00:00:00.000 dow 6");
    EXPECT_EQ(testsupport::SystemTimeText(end), "2024-02-10 23:59:59.000 dow 6");

    static_cast<QDateEdit*>(Criteria().Control(CDlgFileType::kStartDate))->setDate(QDate(2024, 3, 1));
    static_cast<QDateEdit*>(Criteria().Control(CDlgFileType::kEndDate))->setDate(QDate(2024, 2, 1));
    // Only the start's clock time changes, so the end keeps its default 23:59:59. The range is
    // returned as entered, neither swapped nor clamped.
    static_cast<QDateTimeEdit*>(Criteria().Control(CDlgFileType::kStartTime))->setTime(QTime(10, 1, 0));
    Criteria().GetTimeRange(start, end);
    // The day of week stays the time picker's own day's.
    EXPECT_EQ(testsupport::SystemTimeText(start), "2024-03-01 10:01:00.000 dow 6");
    // 2024-02-01 is a Thursday, which would be 4; the 6 is the Saturday of the test clock.
    EXPECT_EQ(testsupport::SystemTimeText(end), "2024-02-01 23:59:59.000 dow 6");
}

TEST_F(FilePanelCriteriaTest, ButtonsPostTheirRequestsAndSearchDisablesTheCriteria) {
    struct Case {
        int button;
        Posted posted;
        // The number of log rows written so far in the test, not by this click alone.
        size_t searchRows;
        bool enabledAfter;
    };
    const std::vector<Case> cases{
        {CDlgFileType::kSelectFile, {WM_PLAYER_SELECTFILE, 0, 0}, 0, true},
        {CDlgFileType::kSelectFolder, {WM_COMMAND, kOpenFolderCommand, 0}, 0, true},
        {CDlgFileType::kSearch, {WM_PLAYER_OPEN_FOLDER, kApplyCriteria, 0}, 1, false},
    };
    // Search has to be the last case, since it leaves itself and the type boxes disabled and the
    // other cases expect them enabled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = static_cast<CCxButton*>(Criteria().Control(c.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(mainWindow_.Take(), std::vector<Posted>{c.posted});
        EXPECT_EQ(LogRowsOf(kOpOpenRecordings).size(), c.searchRows);
        EXPECT_EQ(Criteria().Control(CDlgFileType::kSearch)->isEnabled(), c.enabledAfter);
        for (int i = 0; i < TypeSelection::kBoxCount; ++i)
            EXPECT_EQ(Criteria().TypeBox(i)->isEnabled(), c.enabledAfter) << i;
    }
    EXPECT_EQ(LogRowsOf(kOpOpenRecordings).front().description, L"");
    // Nothing in the click brings the criteria back; the panel does so on this call, for the
    // button and the boxes together.
    panel_->EnableSearch(true);
    EXPECT_TRUE(Criteria().Control(CDlgFileType::kSearch)->isEnabled());
    EXPECT_TRUE(Criteria().TypeBox(5)->isEnabled());
}

TEST_F(FilePanelCriteriaTest, AMountedVolumeIsCopiedOrOpenedAsAnswered) {
    // The space and the closing slash must reach the main window unchanged.
    const std::string stick = "/media/t/MY STICK/";
    struct Case {
        const char* name;
        WPARAM event;
        int type;
        std::string folder;
        std::vector<int> answers;
        std::vector<DriveMessageLog::Sent> sent;
        std::string printed;
    };
    const std::vector<Case> cases{
        {"yes", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, stick, {IDYES}, {{WM_PLAYER_USB_COPY, QString::fromStdString(stick)}}, ""},
        {"no", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, stick, {IDNO}, {{WM_PLAYER_USB_OPEN, QString::fromStdString(stick)}}, ""},
        {"cancel", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, stick, {IDCANCEL}, {}, ""},
        {"a device interface", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, "", {}, {}, ""},
        {"a volume without a folder", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, "", {}, {}, ""},
        {"another event", 0x8001, DBT_DEVTYP_VOLUME, stick, {}, {}, ""},
        {"a removal", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, stick, {}, {}, "remove " + stick + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedMessageBoxAnswers answers(c.answers);
        // The log outlives a single case, so the messages of the previous one are dropped here.
        drives_.sent.clear();
        DeviceNotice notice;
        notice.event = c.event;
        notice.type = c.type;
        notice.mountFolder = c.folder;
        // The capture starts before the call because the removal line is printed during it.
        // GoogleTest allows one capture at a time, so each needs its matching read below.
        testing::internal::CaptureStdout();
        Criteria().OnDeviceChange(c.event, notice);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        // No events are processed before this check, so the messages must have been sent during
        // the call, not posted.
        EXPECT_EQ(drives_.sent, c.sent);
        if (!c.answers.empty())
            EXPECT_EQ(answers.Questions(), (std::vector<testsupport::ScopedMessageBoxAnswers::Question>{
                                               {T(64040), MB_YESNOCANCEL}}));
    }
}

TEST_F(FilePanelCriteriaTest, TheFrameIsOpenUnderTheFileTabAndMarksTheVideoTab) {
    QCoreApplication::processEvents();
    const QImage image = panel_->grab().toImage();
    EXPECT_TRUE(image.save(QString::fromStdString(testsupport::HomeRoot() + "/file_panel_alone.png")));
    const auto pixel = [&](int x, int y) {
        // QImage packs red and blue the other way round from a COLORREF, so the pixel is rebuilt
        // before it is compared with the panel's constants.
        const QRgb p = image.pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    };
    // The top edge at y 1, open under the file tab (400 to 503).
    for (int x : {0, 200, 399, 504, 900, 1277}) EXPECT_EQ(pixel(x, 1), CDlgPanelFile::kFrame) << x;
    // These are the first, a middle and the last column of the tab; 399 and 504 above are its
    // neighbours just outside.
    for (int x : {400, 450, 503}) EXPECT_NE(pixel(x, 1), CDlgPanelFile::kFrame) << x;
    // The strip under the video tab (510 to 613), its ends in the frame's grey.
    EXPECT_EQ(pixel(510, 0), CDlgPanelFile::kFrame);
    EXPECT_EQ(pixel(511, 0), CDlgPanelFile::kTabStrip);
    EXPECT_EQ(pixel(612, 0), CDlgPanelFile::kTabStrip);
    EXPECT_EQ(pixel(613, 0), CDlgPanelFile::kFrame);
    EXPECT_NE(pixel(614, 0), CDlgPanelFile::kTabStrip);
    // The criteria column's own colour and its edge line.
    EXPECT_EQ(pixel(2, 61), CDlgFileType::kBackground);
    // x 349 is the last pixel column of the 350 pixel wide criteria.
    EXPECT_EQ(pixel(349, 300), CDlgFileType::kEdgeLine);
}

TEST_F(FilePanelCriteriaTest, EnterAndEscapeOnThePagesCloseNothing) {
    // A QDialog closes on Escape and may act on Enter, and Qt hands unhandled keys up to the
    // parent. A key that a page lets through would therefore reach this host.
    QDialog host;
    panel_->setParent(&host);
    host.show();
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        for (QWidget* target : {static_cast<QWidget*>(&Criteria()), Criteria().Control(CDlgFileType::kStartDate),
                                static_cast<QWidget*>(panel_.get())}) {
            QTest::keyClick(target, Qt::Key(key));
            EXPECT_TRUE(host.isVisible()) << key;
        }
    }
    // The host is destroyed at the end of the test body and would delete its children. Detaching
    // the panel leaves panel_ as its sole owner.
    panel_->setParent(nullptr);
}

TEST_F(FilePanelCriteriaTest, ThePanelPassesTheLanesNoticeOnAndDropsTheRecordConfiguration) {
    struct Watched : MessagePayload {
        explicit Watched(bool& gone) : gone_(gone) {}
        // Raises the flag when the payload is destroyed, so the test can tell that the posted
        // message did not leak it.
        ~Watched() override { gone_ = true; }
        bool& gone_;
    };
    bool freed = false;
    EXPECT_TRUE(PostAppMessage(panel_->Target(), WM_PLAYER_RECORD_CONFIG, 1, 2, std::make_unique<Watched>(freed)));
    uitest::PaintSpy lanes(panel_->Channels());
    QCoreApplication::processEvents();
    // Throws away paints from the first round of events, so that what is found at the end was
    // caused by the lanes notice.
    lanes.Take();
    EXPECT_TRUE(freed);
    EXPECT_TRUE(PostAppMessage(panel_->Target(), WM_PLAYER_CHANNELS_READY, 7, 9));
    // The panel's handler posts on; the channel page's asks for a paint.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(lanes.Take().empty());
}

}  // namespace
