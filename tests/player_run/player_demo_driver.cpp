// Runs the README's player command on a real X server and checks what a
// user would see: the program, started on the first demo recording with a
// private home, plays its four-channel slot into the wall's four cells,
// ends with exit code 0 on SIGTERM, and leaves the play (row 14, with the
// file) and the exit (row 2) in its operation log. Both screen grabs stay
// in the output folder. Every failure names its step.
//
// Usage: player_demo_driver <program> <recording> <output folder>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/player_run/player_process.h"
#include "workspace/wall/arrange_layout.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/main_window_layout.h"
#include "workspace/window/video_page_layout.h"

namespace {

using playerrun::Fail;
using playerrun::Pause;
using playerrun::PrivateHome;
using playerrun::ReadLogs;
using playerrun::Step;

// Bounds for a broken run only; nothing waits for a fixed time.
constexpr int kPlayStartBoundMs = 60000;
constexpr int kPictureChangeBoundMs = 20000;
constexpr int kExitBoundMs = 20000;
constexpr int kPollMs = 100;
// A pixel has changed when one of its channels moved by this much; a cell
// has changed when this share of its pixels did.
constexpr int kPixelChangeLevel = 40;
constexpr double kChangedShare = 0.002;
// The wall's layout for four channels.
constexpr int kFourChannelMode = 20;

QRect FromRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Where the wall's four cells are on the screen, each shrunk by a tenth so
// that borders and the cells' frames stay out.
std::vector<QRect> CellsOnScreen(const QRect& window) {
    const MainWindowPlacement main = MainWindowLayout(RECT{0, 0, window.width(), window.height()}, false);
    const RECT& page = main.pages;
    const VideoPagePlacement videoPage =
        VideoPageLayout(RECT{0, 0, page.right - page.left, page.bottom - page.top}, VideoPageOptions{});
    const RECT& wall = videoPage.wall;
    const RECT video{CDlgVideo::kVideoInset, CDlgVideo::kVideoInset,
                     wall.right - wall.left - CDlgVideo::kVideoInset,
                     wall.bottom - wall.top - CDlgVideo::kVideoInset - CDlgVideo::kBarReserve};
    const QPoint origin = window.topLeft() + QPoint(page.left + wall.left, page.top + wall.top);
    std::vector<QRect> cells;
    for (const RECT& cell : arrange::PlaceCells(video, kFourChannelMode)) {
        const QRect r = FromRect(cell).translated(origin);
        cells.push_back(r.adjusted(r.width() / 20, r.height() / 20, -r.width() / 20, -r.height() / 20));
    }
    return cells;
}

bool CellChanged(const QImage& first, const QImage& now, const QRect& cell) {
    long changed = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb a = first.pixel(x, y), b = now.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) >= kPixelChangeLevel ||
                std::abs(qGreen(a) - qGreen(b)) >= kPixelChangeLevel ||
                std::abs(qBlue(a) - qBlue(b)) >= kPixelChangeLevel)
                ++changed;
        }
    }
    return changed >= kChangedShare * cell.width() * cell.height();
}

// The operation codes of the log's rows, with their descriptions.
std::vector<std::pair<int, QString>> OperationRows(const QString& database) {
    std::vector<std::pair<int, QString>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "select operation, ifnull(description, '') from userlog order by id", -1, &statement,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            rows.emplace_back(sqlite3_column_int(statement, 0),
                              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: player_demo_driver <program> <recording> <output folder>\n");
        return 2;
    }
    // The driver grabs a real X screen, whatever the tests' platform is.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    playerrun::SetDriverName("player_demo_run");
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString recording = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);

    Step("private home");
    const QString home = output + "/player_demo_home";
    const QProcessEnvironment environment = PrivateHome(home);

    Step("start");
    QProcess player;
    player.setProcessEnvironment(environment);
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start(program, {recording});
    if (!player.waitForStarted(kExitBoundMs))
        Fail("start", "the program did not start: " + player.errorString());

    Step("wait for the slot to play");
    const QString logFolder = home + "/state/CorvanePlayer/Log";
    QElapsedTimer timer;
    timer.start();
    while (!ReadLogs(logFolder).contains("CDlgVideo::PlayFileByIndex leave")) {
        if (player.state() == QProcess::NotRunning)
            Fail("wait for the slot to play", QString("the program ended with code %1").arg(player.exitCode()));
        if (timer.elapsed() > kPlayStartBoundMs)
            Fail("wait for the slot to play", "no \"CDlgVideo::PlayFileByIndex leave\" in " + logFolder);
        Pause(kPollMs);
    }

    Step("grab the playing cells");
    QScreen* screen = QGuiApplication::primaryScreen();
    const std::vector<QRect> cells = CellsOnScreen(screen->availableGeometry());
    if (cells.size() != 4)
        Fail("grab the playing cells", QString("%1 cells in the four-channel layout").arg(cells.size()));
    const QImage first = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    first.save(output + "/player_demo_first.png");
    QImage last;
    std::vector<bool> changed(cells.size(), false);
    timer.restart();
    while (true) {
        last = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        bool all = true;
        for (size_t i = 0; i < cells.size(); ++i) {
            changed[i] = changed[i] || CellChanged(first, last, cells[i]);
            all = all && changed[i];
        }
        if (all)
            break;
        if (timer.elapsed() > kPictureChangeBoundMs) {
            last.save(output + "/player_demo_last.png");
            QString still;
            for (size_t i = 0; i < cells.size(); ++i)
                if (!changed[i])
                    still += QString(" %1").arg(i + 1);
            Fail("grab the playing cells", "cells still unchanged after 20 s:" + still);
        }
        Pause(kPollMs);
    }
    last.save(output + "/player_demo_last.png");

    Step("SIGTERM");
    player.terminate();
    if (!player.waitForFinished(kExitBoundMs))
        Fail("SIGTERM", "the program did not end within 20 s");
    if (player.exitStatus() != QProcess::NormalExit || player.exitCode() != 0)
        Fail("SIGTERM", QString("exit status %1, code %2").arg(int(player.exitStatus())).arg(player.exitCode()));

    Step("operation log");
    const auto rows = OperationRows(home + "/data/Player/data.db");
    bool played = false, exited = false;
    for (const auto& [operation, description] : rows) {
        played = played || (operation == 14 && description == recording);
        exited = exited || operation == 2;
    }
    if (!played)
        Fail("operation log", "no row 14 with " + recording);
    if (!exited)
        Fail("operation log", "no row 2");
    Step("passed");
    return 0;
}
