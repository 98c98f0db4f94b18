// The video wall's commands on a playing slot: the bar's ids with their rows,
// the seek and volume bars driven by the mouse, rates and sound, the
// snapshot and the report, full screen and the skip workers.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/operation_code.h"
#include "app/setting.h"
#include "platform/core/folders.h"
#include "foundation/helpers/temp_files.h"
#include "tests/fixtures/media_streams/frame_number_pattern.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/support/test_home.h"
#include "tests/workspace/wall_fixture.h"
#include "tests/support/test_processes.h"
#include "ui/skin/cx_button.h"
#include "ui/skin/static_progress.h"
#include "workspace/wall/dlg_ctrl_bar.h"
#include "workspace/wall/report_lines.h"
#include "workspace/wall/wnd_video.h"

namespace {

using playbacktest::PlaybackGroup;
using walltest::Group;
using testsupport::ThreadCount;

// Two slots of 100 pictures, 30 s apart, the first one playing.
class WallCommandTest : public walltest::WallTest {
protected:
    void SetUp() override {
        WallTest::SetUp();
        ListSlots({&First(), &Second()});
        ASSERT_EQ(Wall().PlayFileByIndex(0, true), 1);
        Advance(3000);
    }
    static const PlaybackGroup& First() { return Group(4, 100); }
    static const PlaybackGroup& Second() { return Group(4, 100, 30); }

    // The rows written by `action`.
    std::vector<int> RowsOf(const std::function<void()>& action) {
        const size_t before = RowCodes().size();
        action();
        Settle();
        const std::vector<int> all = RowCodes();
        return std::vector<int>(all.begin() + long(before), all.end());
    }
    std::wstring LastRowText() { return RowTexts().back(); }

    // The first picture at or after `positionMs` of each channel, -1 before its start.
    static int FirstAtOrAfter(const PlaybackGroup& group, int position, int positionMs) {
        const int channelMs = positionMs - group.files[size_t(position)].offsetMs;
        if (channelMs < 0) return -1;
        return std::min((channelMs + playbacktest::kFrameIntervalMs - 1) / playbacktest::kFrameIntervalMs,
                        group.files[size_t(position)].frameCount - 1);
    }
    static QPoint BarPoint(CStaticProgress* bar, double fraction) {
        return QPoint(int(bar->width() * fraction), bar->height() / 2);
    }
};

TEST_F(WallCommandTest, EachBarIdHasItsEffectAndRow) {
    std::vector<std::string> hooks;
    Wall().Tools().showConvert = [&](const RecordFileEntry& entry) {
        hooks.push_back(std::string("convert ") + entry.group.paths[0]);
    };
    Wall().Tools().showMultiConvert = [&](const std::vector<RecordFileEntry>& entries) {
        hooks.push_back("multi " + std::to_string(entries.size()));
    };
    Wall().Tools().showReport = [&](const ReportRequest&) { hooks.push_back("report"); };
    Wall().Tools().showVideoParam = [&]() -> std::optional<VideoParamRecord> {
        hooks.push_back("video param");
        return std::nullopt;
    };
    Host().allEntries = {playbacktest::MakeRecordFileEntry(First())};
    const std::wstring path = walltest::FirstPath(First());
    struct Case {
        int id;
        std::vector<int> rows;
        bool withPath;
        std::function<bool()> effect;
    };
    const Case cases[] = {
        {1116, {kOpStop}, true, [&] { return !Wall().IsOpen(); }},
        {1117, {kOpFullScreen}, false, [&] { return Host().calls.back() == "ToggleFullScreen"; }},
        {1118, {kOpConvertAvi}, true,
         [&] { return !Wall().IsOpen() && hooks.back() == std::string("convert ") + First().paths[0]; }},
        {1120, {kOpReport}, true, [&] { return hooks.back() == "report" && Wall().Player().IsPaused(); }},
        {1125, {kOpSoundOff}, false, [&] { return Wall().Player().IsSoundOff(); }},
        {1127, {}, false, [&] { return hooks.back() == "video param"; }},
        {1128, {}, false, [&] { return bool(Wall().Player().IsReverse()); }},
        {1129, {}, false, [&] { return Wall().GetPlayTime() == 4000; }},
        {1144, {kOpFaster}, true, [&] { return Wall().GetPlayRate() == 1; }},
        {1145, {kOpSlower}, true, [&] { return Wall().GetPlayRate() == -1; }},
        {1148, {kOpPlayTimeSlot}, false, [&] { return Wall().GetCurrentIndex() == 1; }},
        {1152, {kOpBatchConvert}, true, [&] { return hooks.back() == "multi 1"; }},
        {1121, {}, false, [&] { return Wall().IsOpen() && Wall().GetPlayTime() == 3000; }},
        {1146, {}, false, [&] { return Wall().IsOpen() && Wall().GetPlayTime() == 3000; }},
        {1147, {}, false, [&] { return Wall().IsOpen() && Wall().GetPlayTime() == 3000; }},
        {1150, {}, false, [&] { return Wall().IsOpen() && Wall().GetPlayTime() == 3000; }},
        {1151, {}, false, [&] { return Wall().IsOpen() && Wall().GetPlayTime() == 3000; }},
        {CDlgVideo::kSeekPendingCommand, {}, false, [&] { return bool(Wall().IsOpen()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(Wall().PlayFileByIndex(0, false), 1);
        Wall().Player().SetPlayTime(3000);
        Settle();
        EXPECT_EQ(RowsOf([&] { Wall().OnCtrlBarCommand(c.id); }), c.rows);
        EXPECT_TRUE(c.effect());
        if (!c.rows.empty() && c.rows.back() != kOpPlayTimeSlot) {
            EXPECT_EQ(LastRowText(), c.withPath ? path : std::wstring());
        }
    }
    // 1149 from the second slot plays the first.
    ASSERT_EQ(Wall().PlayFileByIndex(1, true), 1);
    EXPECT_EQ(RowsOf([&] { Wall().OnCtrlBarCommand(1149); }), std::vector<int>{kOpPlayTimeSlot});
    EXPECT_EQ(Wall().GetCurrentIndex(), 0);

    // Closed: no sound row; a snapshot row without a dialog.
    Wall().StopPlay();
    EXPECT_EQ(RowsOf([&] { Wall().OnCtrlBarCommand(1125); }), std::vector<int>{});
    EXPECT_EQ(RowsOf([&] { Wall().OnCtrlBarCommand(1119); }), std::vector<int>{kOpSnapshot});
}

TEST_F(WallCommandTest, EmptyHooksDoNothing) {
    for (int id : {1118, 1120, 1127, 1152}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(RowsOf([&] { Wall().OnCtrlBarCommand(id); }), std::vector<int>{});
        EXPECT_TRUE(Wall().IsOpen());
        EXPECT_FALSE(Wall().Player().IsPaused());
    }
    EXPECT_FALSE(Wall().IsConverting());
    Wall().ShowSettings();
}

TEST_F(WallCommandTest, TheSeekBarFollowsTheClockWhilePlayingAndSeeksOnRelease) {
    CStaticProgress* bar = Wall().CtrlBar()->SeekBar();
    Host().trims.clear();
    QTest::mousePress(bar, Qt::LeftButton, {}, BarPoint(bar, 0.25));
    QTest::mouseMove(bar, BarPoint(bar, 0.5));
    Settle();
    EXPECT_EQ(bar->GetPos(), 3000);  // set back to the play time
    Advance(1000);
    EXPECT_EQ(CellFrame(0), First().FrameAt(0, 4000));
    QTest::mouseMove(bar, BarPoint(bar, 0.75));
    const int position = bar->GetPos();  // where the user dragged to
    Settle();
    EXPECT_EQ(bar->GetPos(), 4000);
    const std::vector<int> rows = RowsOf([&] { QTest::mouseRelease(bar, Qt::LeftButton, {}, BarPoint(bar, 0.75)); });
    EXPECT_EQ(rows, std::vector<int>{kOpSeek});
    EXPECT_EQ(Wall().GetPlayTime(), position);
    EXPECT_GT(position, 4000);
    for (int cell = 0; cell < First().count; ++cell) {
        EXPECT_EQ(CellFrame(cell), FirstAtOrAfter(First(), cell, position)) << cell;
    }
    EXPECT_EQ(Host().trims, std::vector<int>{12 * 3600 + position / 1000});
    // The host is told the new place while playing too.
    EXPECT_NE(std::find(Host().positionsShown.begin(), Host().positionsShown.end(), position),
              Host().positionsShown.end());

    // Paused, each step of a drag seeks, and the time texts, the status
    // panel's time and the map's fix follow it though no tick comes.
    Wall().PlayPause();
    Settle();
    Host().positionsShown.clear();
    QTest::mousePress(bar, Qt::LeftButton, {}, BarPoint(bar, 0.1));
    for (double at : {0.3, 0.6}) {
        EXPECT_EQ(RowsOf([&] { QTest::mouseMove(bar, BarPoint(bar, at)); }), std::vector<int>{kOpSeek});
        const int seconds = bar->GetPos() / 1000;
        EXPECT_EQ(Wall().GetPlayTime(), bar->GetPos());
        EXPECT_EQ(CellFrame(0), FirstAtOrAfter(First(), 0, bar->GetPos()));
        EXPECT_TRUE(Wall().CtrlBar()->PositionText().startsWith(QStringLiteral("00:00:%1/").arg(seconds, 2, 10, QChar('0'))))
            << Wall().CtrlBar()->PositionText().toStdString();
        const QString clock = QStringLiteral("12:00:%1").arg(seconds, 2, 10, QChar('0'));
        EXPECT_EQ(Wall().CtrlBar()->ClockText(), "2016-03-07 " + clock);
        EXPECT_EQ(Host().panel.CellText(1), clock);
        ASSERT_FALSE(Host().positionsShown.empty());
        EXPECT_EQ(Host().positionsShown.back(), bar->GetPos());
    }
    QTest::mouseRelease(bar, Qt::LeftButton, {}, BarPoint(bar, 0.6));
    Settle();

    // Closed, nothing.
    Wall().StopPlay();
    EXPECT_EQ(RowsOf([&] {
                  QTest::mousePress(bar, Qt::LeftButton, {}, BarPoint(bar, 0.2));
                  QTest::mouseMove(bar, BarPoint(bar, 0.4));
                  QTest::mouseRelease(bar, Qt::LeftButton, {}, BarPoint(bar, 0.4));
              }),
              std::vector<int>{});
}

// Paused, after 1X or 4X, the time texts, the status panel and the host's
// views show the second of the picture that stays, however old the last
// tick.
TEST_F(WallCommandTest, PausedTheTimeTextsShowThePictureThatStays) {
    CStaticProgress* bar = Wall().CtrlBar()->SeekBar();
    for (const int faster : {0, 2}) {
        SCOPED_TRACE(faster);
        QTest::mousePress(bar, Qt::LeftButton, {}, BarPoint(bar, 0));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, BarPoint(bar, 0));
        for (int press = 0; press < faster; ++press) Wall().OnCtrlBarCommand(CDlgCtrlBar::kFast);
        Advance(faster == 0 ? 1500 : 400);
        Wall().PlayPause();
        Settle();
        const int pictureMs = First().files[0].offsetMs + CellFrame(0) * playbacktest::kFrameIntervalMs;
        const QString clock = QStringLiteral("12:00:%1").arg(pictureMs / 1000, 2, 10, QChar('0'));
        EXPECT_EQ(Wall().CtrlBar()->ClockText().toStdString(), ("2016-03-07 " + clock).toStdString());
        EXPECT_EQ(Host().panel.CellText(1).toStdString(), clock.toStdString());
        ASSERT_FALSE(Host().positionsShown.empty());
        EXPECT_EQ(Host().positionsShown.back() / 1000, pictureMs / 1000);
        Wall().PlayPause();
        for (int press = 0; press < faster; ++press) Wall().OnCtrlBarCommand(CDlgCtrlBar::kSlow);
    }
}

TEST_F(WallCommandTest, RatesWrapAndCarryToTheNextSlot) {
    const std::wstring path = walltest::FirstPath(First());
    std::vector<int> rows;
    for (int press = 1; press <= 8; ++press) {
        const std::vector<int> written = RowsOf([&] { Wall().OnCtrlBarCommand(CDlgCtrlBar::kFast); });
        rows.insert(rows.end(), written.begin(), written.end());
        EXPECT_EQ(LastRowText(), path);
    }
    EXPECT_EQ(rows, std::vector<int>(8, kOpFaster));
    EXPECT_EQ(Wall().CtrlBar()->RateText(), QStringLiteral("256X"));
    Wall().OnCtrlBarCommand(CDlgCtrlBar::kFast);
    EXPECT_EQ(Wall().CtrlBar()->RateText(), QStringLiteral("1X"));

    Wall().OnCtrlBarCommand(CDlgCtrlBar::kFast);
    Wall().OnCtrlBarCommand(CDlgCtrlBar::kFast);
    Wall().OnCtrlBarCommand(CDlgCtrlBar::kNextSection);
    Settle();
    ASSERT_EQ(Wall().GetCurrentIndex(), 1);
    Advance(1000);
    EXPECT_EQ(Wall().GetPlayTime(), 4000);
    EXPECT_EQ(Wall().CtrlBar()->RateText(), QStringLiteral("4X"));
}

TEST_F(WallCommandTest, SoundFollowsTheCellTheButtonAndTheVolume) {
    CDlgCtrlBar reference;
    reference.resize(Wall().CtrlBar()->size());
    reference.SetSoundButtonState(false);
    const QImage offFace = reference.Button(CDlgCtrlBar::kSound)->grab().toImage();
    const auto soundFace = [&] { return Wall().CtrlBar()->Button(CDlgCtrlBar::kSound)->grab().toImage(); };

    QTest::mouseClick(Wall().GetCell(2), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(Wall().GetSelectedCell(), 2);
    EXPECT_EQ(Wall().Player().GetSoundChannel(), 2);

    EXPECT_EQ(RowsOf([&] { Wall().OnCtrlBarCommand(CDlgCtrlBar::kSound); }), std::vector<int>{kOpSoundOff});
    EXPECT_TRUE(soundFace() == offFace);
    EXPECT_EQ(RowsOf([&] { Wall().OnCtrlBarCommand(CDlgCtrlBar::kSound); }), std::vector<int>{kOpSoundOn});
    EXPECT_TRUE(soundFace() != offFace);

    CStaticProgress* volume = Wall().CtrlBar()->VolumeBar();
    QTest::mousePress(volume, Qt::LeftButton, {}, QPoint(0, volume->height() / 2));
    EXPECT_EQ(RowsOf([&] { QTest::mouseMove(volume, QPoint(-5, volume->height() / 2)); }), std::vector<int>{});
    EXPECT_TRUE(Wall().Player().IsSoundOff());
    EXPECT_TRUE(soundFace() == offFace);
    const std::vector<int> rows = RowsOf([&] {
        QTest::mouseMove(volume, BarPoint(volume, 0.5));
        Settle();
        QTest::mouseMove(volume, BarPoint(volume, 0.8));
    });
    EXPECT_EQ(rows, (std::vector<int>{kOpVolumeUp, kOpVolumeUp}));
    EXPECT_FALSE(Wall().Player().IsSoundOff());
    EXPECT_EQ(Wall().Player().GetSoundChannel(), 2);
    EXPECT_EQ(Wall().Player().GetVolume(), volume->GetPos());
    EXPECT_TRUE(soundFace() != offFace);
    QTest::mouseRelease(volume, Qt::LeftButton, {}, BarPoint(volume, 0.8));
}

// libjpeg-turbo's reading of a JPEG file: its size and the frame number.
struct JpegPicture {
    int width = 0;
    int height = 0;
    int number = -1;
};

JpegPicture ReadJpegPicture(const std::string& bytes) {
    JpegPicture picture;
    tjhandle handle = tjInitDecompress();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int subsampling = 0;
    int colourspace = 0;
    if (handle != nullptr && tjDecompressHeader3(handle, data, bytes.size(), &picture.width, &picture.height,
                                                 &subsampling, &colourspace) == 0) {
        std::vector<unsigned char> luma(size_t(picture.width) * size_t(picture.height));
        if (tjDecompress2(handle, data, bytes.size(), luma.data(), picture.width, picture.width, picture.height,
                          TJPF_GRAY, 0) == 0)
            picture.number = mediastreams::ReadFrameNumber(luma.data(), picture.width, picture.width, picture.height);
    }
    if (handle != nullptr) tjDestroy(handle);
    return picture;
}

TEST_F(WallCommandTest, ASnapshotSavesThePausedPictureWhereTheUserSays) {
    const QString folder = QString::fromStdString(testsupport::HomeRoot()) + "/snapshots";
    QDir().mkpath(folder);
    CSetting::GetInstance()->SetOutputPath(folder);
    Wall().PlayPause();
    Settle();
    const int paused = CellFrame(0);
    QString proposed;
    QString saved;
    const auto answer = [&](const QString& chosen) {
        QTimer::singleShot(0, [&, chosen] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            proposed = dialog->selectedFiles().value(0);
            dialog->selectFile(chosen);
            saved = chosen;
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    answer(folder + "/shot.jpg");
    EXPECT_EQ(RowsOf([&] { Wall().OnCtrlBarCommand(CDlgCtrlBar::kCapture); }), std::vector<int>{kOpSnapshot});
    EXPECT_EQ(QFileInfo(proposed).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(proposed).fileName().endsWith(QStringLiteral("_1.jpg"))) << proposed.toStdString();
    EXPECT_EQ(QFileInfo(proposed).fileName().size(), QStringLiteral("yyyy-mm-dd hh-mm-ss_1.jpg").size());
    const std::string bytes = workspacetest::ReadWholeFile(saved.toStdString());
    const JpegPicture jpeg = ReadJpegPicture(bytes);
    EXPECT_EQ(jpeg.width, 352);
    EXPECT_EQ(jpeg.height, 288);
    EXPECT_EQ(jpeg.number, paused);
    EXPECT_EQ(playbacktest::ReadFrameNumber(QImage(saved, "JPG")), paused);

    // Into a folder that cannot be written (a file stands where it should be,
    // which stops the superuser too): no file, still the row.
    const QString blocked = folder + "/blocked";
    std::ofstream(blocked.toStdString()) << "not a folder";
    answer(blocked + "/shot.jpg");
    EXPECT_EQ(RowsOf([&] { Wall().OnCtrlBarCommand(CDlgCtrlBar::kCapture); }), std::vector<int>{kOpSnapshot});
    EXPECT_EQ(saved, blocked + "/shot.jpg");
    EXPECT_FALSE(QFileInfo::exists(blocked + "/shot.jpg"));
}

TEST_F(WallCommandTest, ASnapshotTakesThePictureShownAtTheClickWhilePlaybackRunsUnderTheDialog) {
    const QString folder = QString::fromStdString(testsupport::HomeRoot()) + "/running_snapshots";
    QDir().mkpath(folder);
    CSetting::GetInstance()->SetOutputPath(folder);
    const int atClick = CellFrame(0);
    int later = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(folder + "/running.jpg");
        // Playback runs on while the operator picks the name (the slot
        // has a second left).
        Advance(500);
        later = CellFrame(0);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    Wall().OnCtrlBarCommand(CDlgCtrlBar::kCapture);
    EXPECT_GT(later, atClick);
    EXPECT_EQ(ReadJpegPicture(workspacetest::ReadWholeFile((folder + "/running.jpg").toStdString())).number, atClick);
    // Nothing of the picture stays behind in the scratch folder.
    EXPECT_TRUE(QDir(QString::fromStdString(TempFolderPath())).entryList({"*.jpg"}, QDir::Files).isEmpty());

    // Cancelled: no file anywhere.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    Wall().OnCtrlBarCommand(CDlgCtrlBar::kCapture);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"running.jpg"});
    EXPECT_TRUE(QDir(QString::fromStdString(TempFolderPath())).entryList({"*.jpg"}, QDir::Files).isEmpty());
}

TEST_F(WallCommandTest, TheReportGetsThePausedPicturesAndLines) {
    std::vector<ReportRequest> requests;
    Wall().Tools().showReport = [&](const ReportRequest& request) { requests.push_back(request); };
    // Before the last channel's start: its capture is listed as well.
    Wall().Player().SetPlayTime(1500);
    Settle();
    Wall().OnCtrlBarCommand(CDlgCtrlBar::kReport);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(Wall().Player().IsPaused());
    EXPECT_EQ(requests[0].picturePaths.size(), 4u);
    for (const std::wstring& path : requests[0].picturePaths) EXPECT_TRUE(path.ends_with(L".bmp"));
    EXPECT_EQ(playbacktest::ReadFrameNumber(QImage(QString::fromStdWString(requests[0].picturePaths[0]))),
              FirstAtOrAfter(First(), 0, 1500));
    EXPECT_EQ(requests[0].pictureTime.wSecond, 1);
    EXPECT_EQ(requests[0].lines, wall::ReportLines(requests[0].pictureTime, requests[0].terminal,
                                                   requests[0].status, 0));

    Wall().OnCtrlBarCommand(CDlgCtrlBar::kWnd1);
    Wall().OnCtrlBarCommand(CDlgCtrlBar::kReport);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].picturePaths.size(), 1u);
}

TEST_F(WallCommandTest, TheBarFloatsForFullScreenAndDocksBack) {
    const QString range = Wall().CtrlBar()->RangeText();
    // The full-screen button is under the pointer when it is clicked.
    CCxButton* fullScreen = Wall().CtrlBar()->Button(CDlgCtrlBar::kFullScreen);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(fullScreen, &enter);
    ASSERT_TRUE(fullScreen->IsHovered());
    Wall().SetFloating(true);
    Settle();
    CDlgCtrlBar* bar = Wall().CtrlBar();
    EXPECT_TRUE(bar->isWindow());
    EXPECT_EQ(bar->parentWidget(), Wall().window());  // kept above the window it floats over
    EXPECT_TRUE(bar->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_LT(bar->windowOpacity(), 1.0);
    const QPoint lowerLeft = Wall().mapToGlobal(QPoint(4, Wall().height() - 71));
    EXPECT_EQ(bar->geometry(), QRect(lowerLeft, QSize(Wall().width() - 8, 69)));
    EXPECT_EQ(Wall().GetVideoRect().bottom, Wall().height() - 2);
    EXPECT_TRUE(Wall().IsFloating());

    Wall().SetFloating(false);
    Settle();
    EXPECT_FALSE(bar->isWindow());
    EXPECT_EQ(bar->parentWidget(), &Wall());
    EXPECT_EQ(bar->geometry(), QRect(QPoint(4, Wall().height() - 71), QPoint(Wall().width() - 5, Wall().height() - 3)));
    EXPECT_EQ(bar->windowOpacity(), 1.0);
    EXPECT_EQ(bar->RangeText(), range);
    EXPECT_EQ(Wall().GetVideoRect().bottom, Wall().height() - 73);
    // The pointer went with neither move: back in the wall, the button is not lit.
    EXPECT_FALSE(fullScreen->IsHovered());
    EXPECT_EQ(fullScreen->GetState(), 0);
}

TEST_F(WallCommandTest, ADoubleClickShowsOneCellAloneAndTheNextTheGrid) {
    CWndVideo* cell = Wall().GetCell(1);
    const QSize gridSize = cell->size();
    QTest::mouseDClick(cell, Qt::LeftButton, {}, QPoint(1, 1));
    Settle();
    EXPECT_FALSE(Wall().Arrange().IsGridShown());
    EXPECT_FALSE(Wall().GetCell(0)->isVisible());
    EXPECT_GT(cell->width(), gridSize.width());
    EXPECT_EQ(CellFrame(1), First().FrameAt(1, 3000));
    QTest::mouseDClick(cell, Qt::LeftButton, {}, QPoint(1, 1));
    Settle();
    EXPECT_TRUE(Wall().Arrange().IsGridShown());
    EXPECT_EQ(cell->size(), gridSize);
    EXPECT_EQ(CellFrame(0), First().FrameAt(0, 3000));
}

TEST_F(WallCommandTest, SkipWorkersWithNoStepEndAtOnce) {
    Wall().PlayPause();
    Settle();
    const int threads = ThreadCount();
    // The same worker twice: its ended thread is joined before it starts again.
    for (int id : {CDlgCtrlBar::kSeekFast, CDlgCtrlBar::kSeekSlow, CDlgCtrlBar::kSeekFast}) {
        SCOPED_TRACE(id);
        Wall().CtrlBar()->SetPlayButtonState(false);
        Wall().OnCtrlBarCommand(id);
        EXPECT_TRUE(workspacetest::PumpUntil([&] { return !Wall().IsSkipWorkerRunning(); }));
        Settle();
        EXPECT_EQ(Wall().GetPlayTime(), 3000);
        CDlgCtrlBar reference;
        reference.SetPlayButtonState(true);
        EXPECT_EQ(Wall().CtrlBar()->Button(CDlgCtrlBar::kPlay)->toolTip(),
                  reference.Button(CDlgCtrlBar::kPlay)->toolTip());
    }
    EXPECT_TRUE(workspacetest::PumpUntil([&] { return ThreadCount() <= threads; }));
}

TEST_F(WallCommandTest, SkipStepsMoveOnOnTheGuiThreadAndEndAtTheEnds) {
    struct Step {
        int k;
        int index;
        int positionMs;
    };
    // Forward from 3 s in the first slot (6 s long) by 1 s steps.
    Wall().PlayPause();
    Settle();
    const int durationMs = First().durationMs;
    LPARAM generation = Wall().BeginSkipRun(wall::SkipDirection::Forward, 1);
    const Step forward[] = {{1, 0, 4000}, {2, 0, 5000}, {3, 1, 0}, {4, 1, durationMs}};
    for (const Step& step : forward) {
        SCOPED_TRACE(step.k);
        Wall().OnSkipStep(WPARAM(step.k), generation);
        EXPECT_EQ(Wall().GetCurrentIndex(), step.index);
        EXPECT_EQ(Wall().GetPlayTime(), step.positionMs);
        EXPECT_EQ(Wall().IsTicking(), step.index == 0);  // the next slot opens unplayed
    }
    // At the high end of the last slot the run ends: later steps are dropped.
    const int before = Wall().GetPlayTime();
    Wall().OnSkipStep(5, generation);
    EXPECT_EQ(Wall().GetPlayTime(), before);

    // Backward from 1 s into the second slot.
    Wall().Player().SetPlayTime(1000);
    generation = Wall().BeginSkipRun(wall::SkipDirection::Backward, 1);
    Wall().OnSkipStep(1, generation);
    EXPECT_EQ(Wall().GetPlayTime(), 0);
    EXPECT_EQ(Wall().GetCurrentIndex(), 0);
    Wall().OnSkipStep(2, generation);
    EXPECT_EQ(Wall().GetPlayTime(), 0);
    EXPECT_EQ(Wall().GetCurrentIndex(), 0);
    Wall().Player().SetPlayTime(2000);
    Wall().OnSkipStep(3, generation);
    EXPECT_EQ(Wall().GetPlayTime(), 2000);

    // A step posted after a stop is dropped.
    generation = Wall().BeginSkipRun(wall::SkipDirection::Forward, 1);
    Wall().OnCtrlBarCommand(CDlgCtrlBar::kStop);
    ASSERT_EQ(Wall().PlayFileByIndex(0, false), 1);
    Wall().OnSkipStep(1, generation);
    EXPECT_EQ(Wall().GetPlayTime(), 0);
}

}  // namespace
