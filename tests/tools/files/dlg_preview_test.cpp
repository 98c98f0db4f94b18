// The thumbnail page's widgets under the offscreen platform: counts and
// pages, the cells' frames as the pointer and clicks move the selection, a
// double click that plays the cell's slot, and the page box's refusal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

#include "app/setting.h"
#include "foundation/helpers/thread_base.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_home.h"
#include "tests/tools/tools_test_support.h"
#include "tests/workspace/workspace_test_support.h"
#include "tools/files/dlg_preview.h"
#include "tools/files/wnd_preview.h"
#include "ui/skin/wnd_img.h"
#include "workspace/base/player_messages.h"

namespace {

using toolstest::T;

// The main window's side of the page: what was posted and what was sent.
class PreviewMainWindow : public QObject, public MessageReceiver {
public:
    // The defaulted equality lets a test compare a whole vector of receipts at once, so the count,
    // the order and both parameters are checked together.
    struct Received {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Received&) const = default;
    };
    // Both messages share one handler, which appends to one vector in the order of handling,
    // whether the message was sent or posted. The lambda copies `message` because the loop
    // variable is gone when the handler runs.
    PreviewMainWindow() : MessageReceiver(this) {
        for (UINT message : {WM_PLAYER_TOPBAR, WM_PLAYER_PREVIEW})
            OnMessage(message, [this, message](AppMessage& m) {
                received.push_back({message, m.WParam(), m.LParam()});
                return LRESULT(0);
            });
    }
    std::vector<Received> received;
};

// Slots whose thumbnail paths name `picture` for the entries in [from, to).
std::vector<RecordFileEntry> PreviewSlots(int count, int from, int to, const std::string& picture) {
    std::vector<RecordFileEntry> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        RecordFileEntry& entry = list[static_cast<size_t>(i)];
        entry.group.count = 1;
        // The index becomes the second of the start, so slot 8 starts at 10:00:08. This gives
        // valid times only for fewer than 60 slots.
        entry.group.start = SYSTEMTIME{2016, 3, 0, 5, 10, 0, static_cast<WORD>(i), 0};
        entry.group.durationMs = 60000;
        // Odd slots are alarms: slot 1 gets flag 1 and slot 8 gets 0, which the caption checks
        // rely on.
        entry.group.alarmFlag = i % 2;
        std::snprintf(entry.group.ioNames.names[0], sizeof entry.group.ioNames.names[0], "CAM%d", i);
        if (i >= from && i < to) std::snprintf(entry.name, sizeof entry.name, "%s", picture.c_str());
    }
    return list;
}

COLORREF PreviewPixel(const QImage& image, int x, int y) { return workspacetest::PixelAt(image, x, y); }

}  // namespace

class DlgPreviewTest : public toolstest::ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        // The links must be filled before the page is built from them. The page gets the address
        // of mainWindow_, so that receiver has to outlive the page.
        PreviewLinks links;
        links.mainWindow = mainWindow_.Target();
        links.mainReceiver = &mainWindow_;
        links.openParam = [] { return PlayOpenParam{}; };
        page_ = std::make_unique<CDlgPreview>(links);
        page_->resize(820, 400);
        page_->show();
        emptyPicture_ = CSetting::GetInstance()->GetThemeFolder() + QStringLiteral("video_bk_small.bmp");
    }
    void TearDown() override {
        // The page has to go before the base's tear-down. Left to the fixture's destructor, it
        // would still be alive while that tear-down runs.
        page_.reset();
        ToolsTest::TearDown();
    }
    // Tries the id as a label first and then as an edit box. An id that is neither reads as an
    // empty string, so a comparison with a number fails instead of crashing.
    QString Text(int id) const {
        if (auto* label = qobject_cast<QLabel*>(page_->GetDlgItem(id))) return label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(page_->GetDlgItem(id))) return edit->text();
        return {};
    }
    void Click(int id) { QTest::mouseClick(qobject_cast<QPushButton*>(page_->GetDlgItem(id)), Qt::LeftButton); }
    // Collects the slot index each cell stands for, in cell order. A cell without a slot reports
    // -1.
    std::vector<int> FileIndexes() const {
        std::vector<int> indexes;
        for (int k = 0; k < kPreviewCellCount; ++k) indexes.push_back(page_->Cell(k)->GetFileIndex());
        return indexes;
    }

    PreviewMainWindow mainWindow_;
    std::unique_ptr<CDlgPreview> page_;
    // Used in two roles: the picture an empty cell is expected to show, and the thumbnail path
    // given to slots that should count as already having a picture.
    QString emptyPicture_;
};

TEST_F(DlgPreviewTest, CountsPagesAndCellsFollowTheList) {
    EXPECT_EQ(page_->CurrentPage(), 0);
    EXPECT_EQ(Text(CDlgPreview::kPageBox), "0");
    for (int k = 0; k < kPreviewCellCount; ++k) {
        EXPECT_EQ(page_->Cell(k)->GetImageWindow()->ImagePath(), emptyPicture_) << k;
        EXPECT_EQ(page_->Cell(k)->GetCellIndex(), k);
        EXPECT_EQ(page_->GetDlgItem(CDlgPreview::kFirstCell + k), page_->Cell(k));
    }
    EXPECT_EQ(page_->Cell(0)->GetImageWindow()->objectName(), "1001");
    EXPECT_EQ(qobject_cast<QPushButton*>(page_->GetDlgItem(CDlgPreview::kNext))->toolTip(), T(11173));

    // Nine slots, each with a picture: page 2 shows one cell, the rest reset.
    const std::vector<RecordFileEntry> nine = PreviewSlots(9, 0, 9, emptyPicture_.toStdString());
    // With eight cells to a page, nine slots need two pages. Handing over the list sets the counts
    // and the box but fills no cell, hence the eight -1 indexes below.
    page_->SetFileList(PublishFoundSlots(nine));
    EXPECT_EQ(Text(CDlgPreview::kGroupCountValue), "9");
    EXPECT_EQ(Text(CDlgPreview::kPageCountValue), "2");
    EXPECT_EQ(Text(CDlgPreview::kPageBox), "1");
    EXPECT_EQ(FileIndexes(), std::vector<int>(8, -1)) << "the cells wait for a page or the walk";
    Click(CDlgPreview::kNext);
    EXPECT_EQ(page_->CurrentPage(), 2);
    EXPECT_EQ(Text(CDlgPreview::kPageBox), "2");
    // Cell k of page p stands for slot (p - 1) * 8 + k. On page 2 cell 0 is slot 8, and cells 1 to
    // 7 would be slots 9 to 15, past the end of the list, so they hold -1.
    EXPECT_EQ(FileIndexes(), (std::vector<int>{8, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(page_->Cell(0)->Caption().name, "CAM8");
    EXPECT_EQ(page_->Cell(0)->Caption().start, "2016-03-05 10:00:08");
    // The length of 60000 ms reads as minutes and seconds, 01:00.
    EXPECT_EQ(page_->Cell(0)->Caption().length, "01:00");
    EXPECT_EQ(page_->Cell(0)->Caption().alarm, T(10161));
    Click(CDlgPreview::kFirst);
    EXPECT_EQ(FileIndexes(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(page_->Cell(1)->Caption().alarm, T(10160));

    // No list: counts "0", the box "0"; cells keep what they show.
    page_->ResetCells();
    page_->SetFileList(nullptr);
    EXPECT_EQ(Text(CDlgPreview::kGroupCountValue), "0");
    EXPECT_EQ(Text(CDlgPreview::kPageCountValue), "0");
    EXPECT_EQ(Text(CDlgPreview::kPageBox), "0");
    Click(CDlgPreview::kFirst);
    EXPECT_EQ(page_->CurrentPage(), 1);
    EXPECT_EQ(Text(CDlgPreview::kPageBox), "1");
    EXPECT_EQ(FileIndexes(), std::vector<int>(8, -1));

    // The page's own worker slot is never started.
    page_->WaitForWorker();
    page_->EnablePageButtons(false);
    EXPECT_FALSE(page_->GetDlgItem(CDlgPreview::kGo)->isEnabled());
    page_->EnablePageButtons(true);
    EXPECT_TRUE(page_->GetDlgItem(CDlgPreview::kGo)->isEnabled());
}

TEST_F(DlgPreviewTest, AStripCaptionWiderThanItsPlaceGrowsToTheLeftAndEndsWhereItsPlaceEnds) {
    // The expected places are worked out for the page's present size, so the page must be back at
    // exactly this size when the geometry is compared.
    const PreviewStripLayout strip = LayoutPreviewStrip({0, 0, page_->width(), page_->height()});
    auto* shortCaption = qobject_cast<QLabel*>(page_->GetDlgItem(CDlgPreview::kPageCountLabel));
    auto* longCaption = qobject_cast<QLabel*>(page_->GetDlgItem(CDlgPreview::kGroupCountLabel));
    ASSERT_NE(shortCaption, nullptr);
    ASSERT_NE(longCaption, nullptr);
    longCaption->setText(QStringLiteral("File groups found on the drive"));
    // Setting a size the widget already has brings no resize event. Growing by one pixel and
    // shrinking back makes the page lay out its strip again with the new text and ends at the
    // original size.
    page_->resize(page_->width() + 1, page_->height());
    page_->resize(page_->width() - 1, page_->height());

    const RECT& place = strip.groupCountLabel;
    // QRect::right() is the last pixel inside the rectangle, while RECT's right is one past it,
    // hence the + 1.
    EXPECT_EQ(longCaption->geometry().right() + 1, place.right);
    EXPECT_EQ(longCaption->geometry().top(), place.top);
    EXPECT_GE(longCaption->width(), longCaption->fontMetrics().horizontalAdvance(longCaption->text()));
    const RECT& fits = strip.pageCountLabel;
    EXPECT_EQ(shortCaption->geometry(), QRect(fits.left, fits.top, fits.right - fits.left, fits.bottom - fits.top));
}

TEST_F(DlgPreviewTest, AClickMovesTheThickFrameAndLeavingTheCellDropsIt) {
    const std::vector<RecordFileEntry> found = PreviewSlots(8, 0, 8, emptyPicture_.toStdString());
    page_->SetFileList(PublishFoundSlots(found));
    page_->ShowPage(1);
    // This click lands near the bottom left corner, on the cell's own caption area. The next one
    // lands on the image window inside the cell. Both have to select the cell.
    QTest::mouseClick(page_->Cell(2), Qt::LeftButton, {}, QPoint(5, page_->Cell(2)->height() - 5));
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return page_->SelectedCell() == 2; }));
    QTest::mouseClick(page_->Cell(5)->GetImageWindow(), Qt::LeftButton);
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return page_->SelectedCell() == 5; }));

    // At mid-caption on the right edge: one light pixel, or four dark ones.
    const auto frameOf = [](CWndPreview* cell) {
        const QImage image = cell->grab().toImage();
        const int y = (cell->Layout().caption.top + cell->height()) / 2;
        std::vector<COLORREF> edge;
        for (int x = cell->width() - 1; x >= cell->width() - 5; --x) edge.push_back(PreviewPixel(image, x, y));
        return edge;
    };
    constexpr COLORREF kWhite = 0xFFFFFF;
    const std::vector<COLORREF> thin = {0xDEDEDE, kWhite, kWhite, kWhite, kWhite};
    const std::vector<COLORREF> thick = {0x828282, 0x828282, 0x828282, 0x828282, kWhite};
    EXPECT_EQ(frameOf(page_->Cell(2)), thin);
    EXPECT_EQ(frameOf(page_->Cell(5)), thick);

    // The pointer enters cell 6 and leaves cell 5.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(page_->Cell(6), &enter);
    EXPECT_TRUE(page_->Cell(6)->IsHovered());
    EXPECT_EQ(frameOf(page_->Cell(6)), thick);
    // Cell 5 was the last one clicked, yet leaving it drops the highlight along with the hover,
    // and its frame is thin again.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(page_->Cell(5), &leave);
    EXPECT_FALSE(page_->Cell(5)->IsHovered());
    EXPECT_FALSE(page_->Cell(5)->IsHighlighted());
    EXPECT_EQ(frameOf(page_->Cell(5)), thin);
}

TEST_F(DlgPreviewTest, ADoubleClickPlaysTheCellsSlotAndAResetCellOnlySelects) {
    // Only slots 8 to 15 have pictures, which is exactly page 2. Cell 5 there stands for slot 8 +
    // 5 = 13.
    const std::vector<RecordFileEntry> found = PreviewSlots(20, 8, 16, emptyPicture_.toStdString());
    page_->SetFileList(PublishFoundSlots(found));
    Click(CDlgPreview::kNext);
    ASSERT_EQ(page_->Cell(5)->GetFileIndex(), 13);
    QTest::mouseDClick(page_->Cell(5)->GetImageWindow(), Qt::LeftButton);
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return mainWindow_.received.size() == 2; }));
    EXPECT_EQ(page_->SelectedCell(), 5);
    // The send runs at once; the posted page switch arrives after it.
    EXPECT_EQ(mainWindow_.received, (std::vector<PreviewMainWindow::Received>{{WM_PLAYER_PREVIEW, 1002, 13},
                                                                               {WM_PLAYER_TOPBAR, 1114, 0}}));
    EXPECT_EQ(LogRowsOf(4).size(), 1u);

    // A reset cell has no slot, so the double click below may move the selection but must neither
    // send nor post anything, nor add a log row. Events are processed before the check because a
    // posted message would otherwise still be waiting.
    page_->ResetCells();
    mainWindow_.received.clear();
    page_->OnMsgWndPreview(PARAM_PREVIEW_DBLCLICK, 3);
    QApplication::processEvents();
    EXPECT_EQ(page_->SelectedCell(), 3);
    EXPECT_TRUE(mainWindow_.received.empty());
    EXPECT_EQ(LogRowsOf(4).size(), 1u);
}

TEST_F(DlgPreviewTest, GoTakesTheBoxsNumberAndRefusesOneThatIsNotAnInteger) {
    // Twenty slots make three pages, the last holding slots 16 to 19. The 9 typed below is brought
    // down to 3, and cell 0 then stands for slot 16.
    const std::vector<RecordFileEntry> found = PreviewSlots(20, 0, 20, emptyPicture_.toStdString());
    page_->SetFileList(PublishFoundSlots(found));
    auto* box = qobject_cast<QLineEdit*>(page_->GetDlgItem(CDlgPreview::kPageBox));
    box->setText(QStringLiteral("9"));
    Click(CDlgPreview::kGo);
    EXPECT_EQ(page_->CurrentPage(), 3);
    EXPECT_EQ(box->text(), "3");
    EXPECT_EQ(page_->Cell(0)->GetFileIndex(), 16);
    // Next on the last page changes nothing, the box's text included.
    box->setText(QStringLiteral("7"));
    Click(CDlgPreview::kNext);
    EXPECT_EQ(box->text(), "7");
    EXPECT_EQ(page_->CurrentPage(), 3);
    for (const QString& typed : {QStringLiteral("-"), QString()}) {
        // The scripted answer must be in place before the click, since the click itself raises the
        // box. A fresh object for each text keeps the count of questions at one.
        testsupport::ScopedMessageBoxAnswers answers({IDOK});
        box->setText(typed);
        Click(CDlgPreview::kGo);
        ASSERT_EQ(answers.Questions().size(), 1u) << typed.toStdString();
        EXPECT_EQ(answers.Questions()[0].text, "Please enter an integer.");
        // The low four bits of the type hold the set of buttons, so the mask ignores any icon
        // bits.
        EXPECT_EQ(answers.Questions()[0].type & 0x0F, MB_OK);
        EXPECT_EQ(page_->CurrentPage(), 3);
        EXPECT_EQ(page_->Cell(0)->GetFileIndex(), 16);
    }
}

TEST_F(DlgPreviewTest, AWalksSlotsReachTheCellsOnlyWhileTheirListIsShown) {
    // Every slot already has its picture, so the walk opens nothing; it runs
    // here on a worker object that was never started (its stop event clear).
    const std::vector<RecordFileEntry> found = PreviewSlots(12, 0, 12, emptyPicture_.toStdString());
    CThreadBase worker;
    page_->SetFileList(PublishFoundSlots(found));
    // The walk returns a path for each of the twelve slots, but the cells change only when its
    // posted messages are processed, and only the first eight slots have a cell on page 1.
    EXPECT_EQ(page_->GrabPreviewsWorker(worker), std::vector<std::string>(12, emptyPicture_.toStdString()));
    QApplication::processEvents();
    EXPECT_EQ(FileIndexes(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(page_->Cell(3)->Caption().name, "CAM3");

    // The list is handed over again while the walk's slots are still queued.
    page_->EnablePageButtons(false);
    // The order matters: the walk queues its slots for the old list, then the list is replaced,
    // and only then are the messages processed. They must be dropped although the new list has the
    // same content.
    page_->GrabPreviewsWorker(worker);
    page_->ResetCells();
    page_->SetFileList(PublishFoundSlots(found));
    QApplication::processEvents();
    EXPECT_EQ(FileIndexes(), std::vector<int>(8, -1));
    EXPECT_TRUE(page_->GetDlgItem(CDlgPreview::kGo)->isEnabled()) << "the walk's end still enables the buttons";

    // No list, or no page: the walk returns at once and posts nothing.
    page_->SetFileList(nullptr);
    // The buttons stay disabled only if the walk posts nothing at all, its closing message
    // included.
    page_->EnablePageButtons(false);
    page_->GrabPreviewsWorker(worker);
    QApplication::processEvents();
    EXPECT_FALSE(page_->GetDlgItem(CDlgPreview::kGo)->isEnabled());
}
