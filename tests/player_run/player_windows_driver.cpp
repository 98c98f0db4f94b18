// Opens every top-level window the program shows, on a real X server with no
// window manager or under openbox, and checks each as a user meets it: its
// frame lies inside the screen's available area, it is the topmost of the
// program's windows, and a real X click (xdotool) on one of its buttons
// reaches it: the window closes, or the window that button opens appears.
// The report's Print reaches the print dialog, whose PDF printer writes the
// report with a line typed into its notes, every note line at 9 points or
// more (poppler's tools); the snapshot's Save writes a picture. Every
// failure names its step.
//
// Five runs of the program: one on a recording that does not exist (the
// message box that says so), one with the login required (the login
// window), one on a recording protected by a key (the password prompt over
// the busy window, which stands while the open waits for the password),
// one without a recording (the file-association prompt), one on
// the first demo recording (the report
// with its notes page and the print dialog, the snapshot's file dialog, the
// picture adjustment, the single and batch conversion dialogs, the settings
// window with its map add-on, file-association, new-user, change-user and
// delete-user dialogs, the about box, the file page's file and folder
// dialogs, the log page's database import).
//
// Usage: player_windows_driver <program> <recording> <output folder> none|openbox
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <vector>

#include "app/user_mgr.h"
#include "tests/fixtures/multi_recordings/protected_recording.h"
#include "tests/player_run/player_process.h"
#include "tests/support/pdf_reader.h"
#include "tools/report/report_layout.h"
#include "workspace/wall/dlg_ctrl_bar.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/main_window_layout.h"
#include "workspace/window/top_bar_layout.h"
#include "workspace/window/video_page_layout.h"

namespace {

using playerrun::Pause;
using playerrun::Step;

// Bounds for a broken run only; nothing waits for a fixed time.
constexpr int kToolBoundMs = 10000;
constexpr int kWindowBoundMs = 20000;
constexpr int kPlayStartBoundMs = 60000;
constexpr int kPollMs = 100;

using WindowId = qulonglong;

QString Run(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(kToolBoundMs)) playerrun::Fail("x tools", program + " did not finish");
    return QString::fromUtf8(tool.readAllStandardOutput());
}

WindowId ParseId(const QString& text) { return text.trimmed().toULongLong(nullptr, 0); }

// A window of the program as the X server has it.
struct XWindow {
    WindowId id = 0;
    QRect client;
    QMargins frame;  // what a window manager added around it
    QRect Frame() const { return client.marginsAdded(frame); }
    QPoint At(int x, int y) const { return client.topLeft() + QPoint(x, y); }
};

XWindow Describe(WindowId id) {
    XWindow window;
    window.id = id;
    const QString info = Run("xwininfo", {"-id", QString::number(id)});
    const auto field = [&](const char* name) {
        const QRegularExpressionMatch match =
            QRegularExpression(QString("%1:\\s+(-?\\d+)").arg(QRegularExpression::escape(name))).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    window.client = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                          field("Height"));
    const QRegularExpressionMatch extents = QRegularExpression("= (\\d+), (\\d+), (\\d+), (\\d+)")
                                                .match(Run("xprop", {"-id", QString::number(id), "_NET_FRAME_EXTENTS"}));
    if (extents.hasMatch())
        window.frame = QMargins(extents.captured(1).toInt(), extents.captured(3).toInt(), extents.captured(2).toInt(),
                                extents.captured(4).toInt());
    return window;
}

// Tool tips and pop-up menus bypass any window manager; a tool tip may show
// over a button just clicked while the window it opens is still coming, so
// they are none of the windows a step waits for.
bool BypassesManager(WindowId id) {
    return Run("xwininfo", {"-id", QString::number(id)}).contains(QRegularExpression("Override Redirect State:\\s+yes"));
}

// The program's shown windows, without its tool tips and pop-up menus.
std::set<WindowId> VisibleWindows(qint64 pid) {
    std::set<WindowId> ids;
    for (const QString& line :
         Run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n'))
        if (!line.trimmed().isEmpty() && !BypassesManager(ParseId(line))) ids.insert(ParseId(line));
    return ids;
}

// The clients from the top down: the window manager's stacking list when
// one runs, else the root's children.
std::vector<WindowId> StackingTopDown() {
    std::vector<WindowId> ids;
    const QString managed = Run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    const int hash = managed.indexOf('#');
    if (hash >= 0) {
        for (const QString& id : managed.mid(hash + 1).split(',')) ids.push_back(ParseId(id));
        std::reverse(ids.begin(), ids.end());
        return ids;
    }
    static const QRegularExpression child("^\\s+(0x[0-9a-f]+) ");
    for (const QString& line : Run("xwininfo", {"-root", "-children"}).split('\n')) {
        const QRegularExpressionMatch match = child.match(line);
        if (match.hasMatch()) ids.push_back(ParseId(match.captured(1)));
    }
    return ids;
}

void Click(const QPoint& at) {
    Run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// Where a failure leaves its screenshot, and whose windows it lists.
QString g_failureFolder;
qint64 g_playerPid = 0;
// How often the demo run opens the report and takes full screen again: a
// window manager frames and stacks windows anew each time.
struct Repeats {
    int reportOpens = 0;
    int fullScreens = 1;
} g_repeats;

// Fails the step after printing what the screen showed: the program's
// windows from the top down with their names and places, the pointer, and
// a screenshot of the whole screen.
[[noreturn]] void Fail(const char* step, const QString& reason) {
    std::fprintf(stderr, "--- at \"%s\": pointer %s", step, qPrintable(Run("xdotool", {"getmouselocation"})));
    if (g_playerPid != 0) {
        std::set<WindowId> mine;
        for (const QString& line :
             Run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(g_playerPid)}).split('\n'))
            if (!line.trimmed().isEmpty()) mine.insert(ParseId(line));
        for (WindowId id : StackingTopDown()) {
            if (!mine.count(id)) continue;
            const XWindow window = Describe(id);
            std::fprintf(stderr, "---   0x%llx \"%s\" client %d,%d %dx%d frame %d,%d %dx%d%s\n", id,
                         qPrintable(Run("xdotool", {"getwindowname", QString::number(id)}).trimmed()),
                         window.client.x(), window.client.y(), window.client.width(), window.client.height(),
                         window.Frame().x(), window.Frame().y(), window.Frame().width(), window.Frame().height(),
                         BypassesManager(id) ? " (bypasses the manager)" : "");
        }
    }
    if (!g_failureFolder.isEmpty()) {
        const QString shot = g_failureFolder + "/failure.png";
        Run("import", {"-window", "root", shot});
        std::fprintf(stderr, "--- screenshot %s\n", qPrintable(shot));
    }
    playerrun::Fail(step, reason);
}

// One run of the program with its windows.
class PlayerRun {
public:
    // `prepare` runs once the private home exists, before the program starts.
    PlayerRun(const QString& program, const QString& recording, const QString& home, const QRect& area,
              const std::function<void()>& prepare = {})
        : home_(home), area_(area) {
        player_.setProcessEnvironment(playerrun::PrivateHome(home));
        if (prepare) prepare();
        player_.setProcessChannelMode(QProcess::ForwardedChannels);
        player_.start(program, recording.isEmpty() ? QStringList() : QStringList{recording});
        if (!player_.waitForStarted(kToolBoundMs)) Fail("start", "the program did not start: " + player_.errorString());
        g_playerPid = player_.processId();
    }

    const QString& Home() const { return home_; }
    const QRect& Area() const { return area_; }

    // Waits until `count` windows that were not there before `action` show.
    std::vector<XWindow> Opened(const char* step, int count, const std::function<void()>& action) {
        const std::set<WindowId> before = VisibleWindows(player_.processId());
        action();
        QElapsedTimer timer;
        timer.start();
        while (true) {
            std::vector<WindowId> fresh;
            for (WindowId id : VisibleWindows(player_.processId()))
                if (!before.count(id)) fresh.push_back(id);
            if (int(fresh.size()) >= count) {
                Pause(kPollMs * 5);  // let a window manager frame and stack it
                std::vector<XWindow> windows;
                for (WindowId id : fresh) windows.push_back(Describe(id));
                return windows;
            }
            Alive(step);
            if (timer.elapsed() > kWindowBoundMs) Fail(step, QString("%1 of %2 windows opened").arg(fresh.size()).arg(count));
            Pause(kPollMs);
        }
    }
    XWindow OpenedOne(const char* step, const std::function<void()>& action) { return Opened(step, 1, action).front(); }

    // Whether a window of the program titled `title` is shown.
    bool Shows(const QString& title) {
        const std::set<WindowId> mine = VisibleWindows(player_.processId());
        return std::any_of(mine.begin(), mine.end(), [&](WindowId id) {
            return Run("xdotool", {"getwindowname", QString::number(id)}).trimmed() == title;
        });
    }

    // Waits for the shown window of the program titled `title`.
    XWindow Named(const char* step, const QString& title) {
        QElapsedTimer timer;
        timer.start();
        while (true) {
            const std::set<WindowId> mine = VisibleWindows(player_.processId());
            for (WindowId id : StackingTopDown())
                if (mine.count(id) && Run("xdotool", {"getwindowname", QString::number(id)}).trimmed() == title)
                    return Describe(id);
            Alive(step);
            if (timer.elapsed() > kWindowBoundMs) Fail(step, "no window titled \"" + title + "\"");
            Pause(kPollMs);
        }
    }

    // Waits for a pop-up list or menu of the program to show.
    void WaitForPopup(const char* step) {
        QElapsedTimer timer;
        timer.start();
        while (true) {
            for (const QString& line :
                 Run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(player_.processId())}).split('\n'))
                if (!line.trimmed().isEmpty() && BypassesManager(ParseId(line))) return;
            Alive(step);
            if (timer.elapsed() > kWindowBoundMs) Fail(step, "no pop-up list opened");
            Pause(kPollMs);
        }
    }

    // Waits until no pop-up list or menu of the program shows.
    void WaitPopupsClosed(const char* step) {
        QElapsedTimer timer;
        timer.start();
        while (true) {
            bool popup = false;
            for (const QString& line :
                 Run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(player_.processId())}).split('\n'))
                popup = popup || (!line.trimmed().isEmpty() && BypassesManager(ParseId(line)));
            if (!popup) return;
            Alive(step);
            if (timer.elapsed() > kWindowBoundMs) Fail(step, "the pop-up stays");
            Pause(kPollMs);
        }
    }

    std::set<WindowId> Shown() { return VisibleWindows(player_.processId()); }

    // The program's largest shown window.
    XWindow Largest(const char* step) {
        std::vector<XWindow> windows;
        for (WindowId id : VisibleWindows(player_.processId())) windows.push_back(Describe(id));
        if (windows.empty()) Fail(step, "no window shown");
        return *std::max_element(windows.begin(), windows.end(), [](const XWindow& a, const XWindow& b) {
            return a.client.width() * a.client.height() < b.client.width() * b.client.height();
        });
    }

    // The frame inside the available area and the window above all others
    // of the program but `above` (windows it opened itself). A window
    // manager frames, places and stacks a window after mapping it, and the
    // program then places it again: the check waits, within a bound, until
    // the window holds the same place over two looks and is on top. A
    // window that goes meanwhile is looked for `again` when that is given.
    void CheckPlaced(const char* step, XWindow& window, const std::set<WindowId>& above = {},
                     const std::function<XWindow()>& again = {}) {
        QElapsedTimer timer;
        timer.start();
        QString seen;
        while (true) {
            const QRect before = window.Frame();
            Pause(kPollMs);
            window = Describe(window.id);
            seen = PlacementFault(window, above);
            if (window.Frame().isEmpty() && again) window = again();
            if (seen.isEmpty() && window.Frame() == before) return;
            Alive(step);
            if (timer.elapsed() > kWindowBoundMs)
                Fail(step, QString("window 0x%1: %2").arg(window.id, 0, 16).arg(seen.isEmpty() ? "it never stopped moving" : seen));
        }
    }

    void WaitClosed(const char* step, const std::vector<XWindow>& windows) {
        QElapsedTimer timer;
        timer.start();
        while (true) {
            const std::set<WindowId> shown = VisibleWindows(player_.processId());
            if (std::none_of(windows.begin(), windows.end(), [&](const XWindow& w) { return shown.count(w.id); })) return;
            Alive(step);
            if (timer.elapsed() > kWindowBoundMs) Fail(step, "the click did not close it");
            Pause(kPollMs);
        }
    }

    // Waits until the program's log holds `line` `times` times.
    void WaitForLog(const char* step, const QString& line, int times = 1) {
        QElapsedTimer timer;
        timer.start();
        while (playerrun::ReadLogs(home_ + "/state/CorvanePlayer/Log").count(line) < times) {
            Alive(step);
            if (timer.elapsed() > kPlayStartBoundMs) Fail(step, "no \"" + line + "\" in the log");
            Pause(kPollMs);
        }
    }

    // Waits until the program's log holds `line` after `after` (both written
    // to the same log file, so their order in the text is their order in time).
    void WaitForLogAfter(const char* step, const QString& after, const QString& line) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            const QString logs = playerrun::ReadLogs(home_ + "/state/CorvanePlayer/Log");
            const qsizetype mark = logs.indexOf(after);
            if (mark >= 0 && logs.lastIndexOf(line) > mark) return;
            Alive(step);
            if (timer.elapsed() > kPlayStartBoundMs) Fail(step, "no \"" + line + "\" after \"" + after + "\" in the log");
            Pause(kPollMs);
        }
    }

    void Terminate(const char* step) {
        player_.terminate();
        if (!player_.waitForFinished(kWindowBoundMs)) {
            player_.kill();
            Fail(step, "the program did not end on SIGTERM");
        }
        if (player_.exitStatus() != QProcess::NormalExit || player_.exitCode() != 0)
            Fail(step, QString("exit code %1").arg(player_.exitCode()));
    }

    void WaitEnded(const char* step) {
        if (!player_.waitForFinished(kWindowBoundMs)) Fail(step, "the program did not end");
        if (player_.exitStatus() != QProcess::NormalExit || player_.exitCode() != 0)
            Fail(step, QString("exit code %1").arg(player_.exitCode()));
    }

private:
    // What keeps `window` from its place on top, or nothing.
    QString PlacementFault(const XWindow& window, const std::set<WindowId>& above) {
        const QRect frame = window.Frame();
        if (frame.isEmpty()) return "it is gone";
        if (!area_.contains(frame))
            return QString("frame %1,%2 %3x%4 leaves the available area %5,%6 %7x%8")
                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                .arg(area_.x()).arg(area_.y()).arg(area_.width()).arg(area_.height());
        const std::set<WindowId> mine = VisibleWindows(player_.processId());
        for (WindowId id : StackingTopDown()) {
            if (!mine.count(id) || above.count(id)) continue;
            return id == window.id ? QString() : QString("window 0x%1 is above it").arg(id, 0, 16);
        }
        return "not in the stacking order";
    }

    void Alive(const char* step) {
        if (player_.state() == QProcess::NotRunning)
            Fail(step, QString("the program ended with code %1").arg(player_.exitCode()));
    }

    QString home_;
    QRect area_;
    QProcess player_;
};

// The skinned popups close from the exit button of their title strip.
QPoint PopupExit(const XWindow& w) { return w.At(w.client.width() - 16, 16); }

// Waits, within a bound, until `window`'s frame is centred on `owner`'s.
void CheckCentred(const char* step, XWindow& window, const XWindow& owner) {
    QElapsedTimer timer;
    timer.start();
    while (true) {
        window = Describe(window.id);
        const QPoint offCentre = window.Frame().center() - owner.Frame().center();
        if (offCentre.manhattanLength() <= 2) return;
        if (timer.elapsed() > kWindowBoundMs)
            Fail(step, QString("centred %1,%2 off its owner's centre").arg(offCentre.x()).arg(offCentre.y()));
        Pause(kPollMs);
    }
}

// Opens a window with `open`, checks it (centred on `owner` when given) and
// closes it with a click on `button` (a point of the window).
void OpenCheckAndClose(PlayerRun& run, const char* step, const std::function<void()>& open,
                       const std::function<QPoint(const XWindow&)>& button, const XWindow* owner = nullptr) {
    Step(step);
    XWindow window = run.OpenedOne(step, open);
    run.CheckPlaced(step, window);
    if (owner != nullptr) CheckCentred(step, window, *owner);
    Click(button(window));
    run.WaitClosed(step, {window});
}

// Where the main window (filling the available area) shows its controls.
class MainWindowPoints {
public:
    MainWindowPoints(const QRect& window, const QString& programFolder) : window_(window) {
        const RECT client{0, 0, window.width(), window.height()};
        const MainWindowPlacement main = MainWindowLayout(client, false);
        const int pageButtonWidth = QImage(programFolder + "/Theme/Default/top_tag_btn_video.jpg").width();
        top_ = TopBarLayout(RECT{0, 0, main.topBar.right - main.topBar.left, main.topBar.bottom - main.topBar.top},
                            pageButtonWidth);
        topOrigin_ = QPoint(main.topBar.left, main.topBar.top);
        pageButtonWidth_ = pageButtonWidth;
        const RECT& page = main.pages;
        pages_ = QRect(page.left, page.top, page.right - page.left, page.bottom - page.top);
        const VideoPagePlacement video =
            VideoPageLayout(RECT{0, 0, page.right - page.left, page.bottom - page.top}, VideoPageOptions{});
        const RECT& wall = video.wall;
        const int wallHeight = wall.bottom - wall.top;
        barOrigin_ = QPoint(page.left + wall.left + CDlgVideo::kBarInset,
                            page.top + wall.top + wallHeight - CDlgVideo::kBarHeight - CDlgVideo::kBarBottomGap);
        barClient_ = RECT{0, 0, wall.right - wall.left - 2 * CDlgVideo::kBarInset, CDlgVideo::kBarHeight};
        wall_ = QRect(page.left + wall.left, page.top + wall.top, wall.right - wall.left, wallHeight);
        topBarHeight_ = main.topBar.bottom - main.topBar.top;
        // The curve panel's tree: 14, 10 into the panel, 180 wide, 10 short
        // of its foot; eight rows share a short tree, else rows of 20.
        const RECT& panel = video.curvePanel;
        const int treeHeight = panel.bottom - panel.top - 20;
        treeRowHeight_ = treeHeight <= 160 ? treeHeight / 8 : 20;
        tree_ = QRect(page.left + panel.left + 14, page.top + panel.top + 10, 180, treeHeight);
    }

    // The middle of every row the curve tree has room for.
    std::vector<QPoint> CurveTreeRows() const {
        std::vector<QPoint> rows;
        for (int top = 0; treeRowHeight_ > 0 && top + treeRowHeight_ <= tree_.height(); top += treeRowHeight_)
            rows.push_back(window_.topLeft() + tree_.topLeft() + QPoint(tree_.width() / 2, top + treeRowHeight_ / 2));
        return rows;
    }
    // The top bar's empty middle, between the settings button and the about button.
    QPoint EmptyTopBar() const {
        const int left = top_.pageButtons[3].x + 2 * pageButtonWidth_;
        return window_.topLeft() + topOrigin_ + QPoint((left + top_.about.left) / 2, topBarHeight_ / 2);
    }
    // The middle of the wall's first cell (four cells by default).
    QPoint FirstCell() const { return window_.topLeft() + wall_.topLeft() + QPoint(wall_.width() / 4, wall_.height() / 4); }

    QPoint BarButton(int id) const {
        const RECT slot = CDlgCtrlBar::SlotRect(CDlgCtrlBar::SlotOf(id), barClient_);
        return window_.topLeft() + barOrigin_ + QPoint((slot.left + slot.right) / 2, (slot.top + slot.bottom) / 2);
    }
    QPoint About() const { return Centre(top_.about); }
    // The page row: file, video, log, then the settings button.
    QPoint PageButton(int index) const {
        const POINT at = top_.pageButtons[size_t(index)];
        return window_.topLeft() + topOrigin_ + QPoint(at.x + pageButtonWidth_ / 2, at.y + 20);
    }
    // A point of the main window's client.
    QPoint At(int x, int y) const { return window_.topLeft() + QPoint(x, y); }
    // A point of the shown page, `x` from its left or, when negative, its right.
    QPoint OnPage(int x, int y) const {
        return window_.topLeft() + pages_.topLeft() + QPoint(x < 0 ? pages_.width() + x : x, y);
    }

private:
    QPoint Centre(const RECT& r) const {
        return window_.topLeft() + topOrigin_ + QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    QRect window_;
    QRect pages_;
    TopBarPlacement top_;
    QPoint topOrigin_;
    int pageButtonWidth_ = 0;
    QPoint barOrigin_;
    RECT barClient_{};
    QRect wall_;
    int topBarHeight_ = 0;
    QRect tree_;
    int treeRowHeight_ = 0;
};

int PdfPages(const QString& path) {
    if (!QFileInfo::exists(path)) return 0;
    const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(Run("pdfinfo", {path}));
    return pages.hasMatch() ? pages.captured(1).toInt() : 0;
}

// The line the report step types at the end of the notes, for the print to
// carry.
constexpr char kTypedNote[] = "Typed by the operator before printing";

void TypeAtTheEndOfTheNotes(const XWindow& notes, const QString& programFolder) {
    Step("report: a line typed at the end of the notes");
    const QImage print(programFolder + "/Theme/Default/btn_bk.jpg");
    report::NotesLayoutInput input;
    input.client = RECT{0, 0, notes.client.width(), notes.client.height()};
    input.printWidth = print.width();
    input.printHeight = print.height();
    const RECT box = report::LayoutNotes(input).notes;
    Click(notes.At((box.left + box.right) / 2, (box.top + box.bottom) / 2));
    Run("xdotool", {"key", "--clearmodifiers", "ctrl+End", "Return"});
    Run("xdotool", {"type", "--delay", "10", kTypedNote});
}

// Every note line on paper, the typed one and the last state line among
// them, and nothing on the notes pages smaller than 9 points.
void CheckPrintedNotes(const QString& pdf) {
    const char* step = "report: the printed notes";
    Step(step);
    QElapsedTimer writing;
    writing.start();
    QFile file(pdf);
    while (!(file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF"))) {
        file.close();
        if (writing.elapsed() > kWindowBoundMs) Fail(step, pdf + " never ends");
        Pause(kPollMs);
    }
    const QString text = testsupport::PdfText(pdf);
    for (const QString& line : {QString(kTypedNote), QStringLiteral("State bit 7")})
        if (!text.contains(line)) Fail(step, "no \"" + line + "\" in " + pdf + ":\n" + text);
    const double smallest = testsupport::PdfSmallestTextPoints(pdf, 2);
    if (smallest < 9) Fail(step, QString("the notes pages' smallest text is %1 points in %2").arg(smallest).arg(pdf));
}

// Whether a click at `at` reaches `window`: the top window under the
// pointer there (a window manager's frame around it, or the window itself)
// holds it.
bool ClickReaches(const QPoint& at, WindowId window) {
    const QRegularExpressionMatch under =
        QRegularExpression("WINDOW=(\\d+)")
            .match(Run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "getmouselocation",
                                   "--shell"}));
    if (!under.hasMatch()) return false;
    const WindowId top = under.captured(1).toULongLong();
    return top == window ||
           Run("xwininfo", {"-tree", "-id", QString::number(top)})
               .contains(QRegularExpression(QString("\\b0x%1\\b").arg(window, 0, 16)));
}

// Which of `faces` (skin pictures of one size) the screen shows at
// `topLeft`: the index of the nearest.
int ShownFace(const QPoint& topLeft, const QStringList& faces) {
    const QImage first(faces.front());
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, topLeft.x(), topLeft.y(), first.width(), first.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    int nearest = -1;
    qint64 nearestDistance = 0;
    for (int i = 0; i < faces.size(); ++i) {
        const QImage face = QImage(faces[i]).convertToFormat(QImage::Format_RGB32);
        if (face.size() != shown.size()) continue;
        qint64 distance = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                const QRgb a = face.pixel(x, y), b = shown.pixel(x, y);
                distance += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        if (nearest < 0 || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// The skin's faces of the play button: play and its pressed face, then
// pause and its pressed face.
QStringList PlayButtonFaces(const QString& programFolder) {
    const QString skin = programFolder + "/Theme/play_ctrl_bar/";
    return {skin + "play.jpg", skin + "play_sel.jpg", skin + "pause.jpg", skin + "pause_sel.jpg"};
}

// Stop, then play: the slot plays from its start, whatever the run left it
// at, and the report, which needs an open slot, has a minute of it.
void PlayFromTheStart(const MainWindowPoints& points, const QString& programFolder) {
    Step("play from the start");
    Click(points.BarButton(CDlgCtrlBar::kStop));
    Click(points.BarButton(CDlgCtrlBar::kPlay));
    const QPoint face = points.BarButton(CDlgCtrlBar::kPlay) - QPoint(15, 15);
    QElapsedTimer starting;
    starting.start();
    while (ShownFace(face, PlayButtonFaces(programFolder)) < 2) {
        if (starting.elapsed() > kPlayStartBoundMs) Fail("play from the start", "the slot does not play");
        Pause(kPollMs);
    }
}

// The report opened again and again, as a user opens it: every time both
// windows' frames (the window manager's border included) lie inside the
// screen and the notes page's Print stands where a click reaches it.
void ReportOpensInsideTheScreen(PlayerRun& run, const MainWindowPoints& points, int times) {
    for (int time = 1; time <= times; ++time) {
        const QByteArray step = QString("report again: open %1 of %2").arg(time).arg(times).toUtf8();
        Step(step.constData());
        std::vector<XWindow> report =
            run.Opened(step.constData(), 2, [&] { Click(points.BarButton(CDlgCtrlBar::kReport)); });
        const bool notesFirst = report[0].client.left() > report[1].client.left();
        XWindow& notes = report[notesFirst ? 0 : 1];
        XWindow& page = report[notesFirst ? 1 : 0];
        run.CheckPlaced(step.constData(), notes);
        run.CheckPlaced(step.constData(), page, {notes.id});
        const QPoint print = notes.At(notes.client.width() - 49, notes.client.height() - 13);
        if (!run.Area().contains(print) || !ClickReaches(print, notes.id))
            Fail(step.constData(), QString("Print at %1,%2 is not the notes page's").arg(print.x()).arg(print.y()));
        Click(notes.At(notes.client.width() - 30, 10));  // the notes page's exit
        run.WaitClosed(step.constData(), report);
    }
}

// Full screen taken and left again and again: the control bar floats over
// the lower edge of the picture, above every window of the program; a
// click on its Pause reaches it (the button turns to Play, or back); Esc
// leaves full screen, and the full-screen button is no longer lit.
void FullScreenKeepsTheBar(PlayerRun& run, const MainWindowPoints& points, const QString& programFolder, int times) {
    const QString skin = programFolder + "/Theme/play_ctrl_bar/";
    const auto showsPause = [&](const QPoint& at) { return ShownFace(at, PlayButtonFaces(programFolder)) >= 2; };
    const XWindow main = run.Largest("full screen");
    const QPoint away = main.At(main.client.width() / 3, main.client.height() / 3);  // over the pictures
    for (int time = 1; time <= times; ++time) {
        const QByteArray step = QString("full screen: %1 of %2").arg(time).arg(times).toUtf8();
        Step(step.constData());
        XWindow bar = run.OpenedOne(step.constData(), [&] { Click(points.BarButton(CDlgCtrlBar::kFullScreen)); });
        run.CheckPlaced(step.constData(), bar);
        // The picture fills the main window but its one-pixel edge; the bar
        // lies over its lower edge.
        const int wallWidth = main.client.width() - 2;
        const int wallHeight = main.client.height() - 2;
        const QRect expected(main.client.left() + 1 + CDlgVideo::kBarInset,
                             main.client.top() + 1 + wallHeight - CDlgVideo::kBarHeight - CDlgVideo::kBarBottomGap,
                             wallWidth - 2 * CDlgVideo::kBarInset, CDlgVideo::kBarHeight);
        if (bar.client != expected)
            Fail(step.constData(), QString("the bar stands at %1,%2 %3x%4, not %5,%6 %7x%8")
                                       .arg(bar.client.x()).arg(bar.client.y()).arg(bar.client.width())
                                       .arg(bar.client.height()).arg(expected.x()).arg(expected.y())
                                       .arg(expected.width()).arg(expected.height()));
        const RECT slot = CDlgCtrlBar::SlotRect(CDlgCtrlBar::SlotOf(CDlgCtrlBar::kPlay),
                                                RECT{0, 0, bar.client.width(), bar.client.height()});
        const QPoint pauseAt = bar.At(slot.left, slot.top);
        const QPoint pause = pauseAt + QPoint(15, 15);
        if (!ClickReaches(pause, bar.id)) Fail(step.constData(), "the bar's Pause is under another window");
        const bool pausing = showsPause(pauseAt);
        Click(pause);
        QElapsedTimer flipping;
        flipping.start();
        while (showsPause(pauseAt) == pausing) {
            if (flipping.elapsed() > kWindowBoundMs) Fail(step.constData(), "the click on Pause did not reach the bar");
            Pause(kPollMs);
        }
        Run("xdotool", {"key", "Escape"});
        run.WaitClosed(step.constData(), {bar});
        // Back in the window, the full-screen button shows its plain face
        // once the pointer has gone.
        Run("xdotool", {"mousemove", QString::number(away.x()), QString::number(away.y())});
        const QPoint fullScreen = points.BarButton(CDlgCtrlBar::kFullScreen) - QPoint(15, 15);
        QElapsedTimer clearing;
        clearing.start();
        while (ShownFace(fullScreen, {skin + "fullscreen.jpg", skin + "fullscreen_sel.jpg"}) != 0) {
            if (clearing.elapsed() > kWindowBoundMs) Fail(step.constData(), "the full-screen button stays lit");
            Pause(kPollMs);
        }
    }
}

// The whole screen, for the record of what a step showed.
void Screenshot(const QString& name) {
    QGuiApplication::primaryScreen()->grabWindow(0).save(g_failureFolder + "/" + name + ".png");
}

// Quick clicks (press and release at once, as xdotool sends them and a
// touchpad's tap may) on every row of the curve tree, each followed by a
// move and a quick click on the top bar's empty middle, then full screen
// and Esc, three times: the main window stays where it was, full screen
// covers the screen, and no question comes.
void QuickClicksLeaveTheWindowInPlace(PlayerRun& run, const MainWindowPoints& points, const QString& programFolder) {
    const XWindow before = run.Largest("quick clicks");
    const QPoint away = before.At(before.client.width() / 3, before.client.height() / 3);
    const auto stays = [&](const char* step, const QString& after) {
        Pause(kPollMs * 2);  // a window manager's move follows the pointer
        const QRect now = Describe(before.id).Frame();
        if (now != before.Frame())
            Fail(step, QString("after %1 the main window's frame is %2,%3 %4x%5, was %6,%7 %8x%9")
                           .arg(after).arg(now.x()).arg(now.y()).arg(now.width()).arg(now.height())
                           .arg(before.Frame().x()).arg(before.Frame().y()).arg(before.Frame().width())
                           .arg(before.Frame().height()));
    };
    for (int round = 1; round <= 3; ++round) {
        const QByteArray step = QString("quick clicks: round %1 of 3").arg(round).toUtf8();
        Step(step.constData());
        const std::vector<QPoint> rows = points.CurveTreeRows();
        if (rows.empty()) Fail(step.constData(), "no curve tree");
        for (size_t row = 0; row < rows.size(); ++row) {
            Click(rows[row]);
            Run("xdotool", {"mousemove", QString::number(away.x()), QString::number(away.y())});
            stays(step.constData(), QString("a click on curve tree row %1").arg(row));
            Click(points.EmptyTopBar());
            Run("xdotool", {"mousemove", QString::number(away.x() + 40), QString::number(away.y() + 30)});
            stays(step.constData(), QString("a click on the top bar after curve tree row %1").arg(row));
        }
        if (round == 1) Screenshot("quick_clicks_done");
        if (before.Frame() != run.Area())
            Fail(step.constData(), "the main window does not cover the screen, so neither does full screen");
        FullScreenKeepsTheBar(run, points, programFolder, 1);
        stays(step.constData(), "full screen and Esc");
        Pause(kPollMs * 5);  // a question would show by now
        if (run.Shown() != std::set<WindowId>{before.id}) Fail(step.constData(), "a window came besides the main window");
    }
}

// A right click on a cell opens its menu; Esc closes the menu and nothing
// else: no question comes.
void EscClosesOnlyTheCellMenu(PlayerRun& run, const MainWindowPoints& points) {
    const char* step = "cell menu: Esc";
    Step(step);
    const XWindow main = run.Largest(step);
    const QPoint cell = points.FirstCell();
    Run("xdotool", {"mousemove", QString::number(cell.x()), QString::number(cell.y()), "click", "3"});
    run.WaitForPopup(step);
    Screenshot("cell_menu_open");
    Run("xdotool", {"key", "Escape"});
    run.WaitPopupsClosed(step);
    Pause(kPollMs * 5);  // a question would show by now
    Screenshot("cell_menu_after_esc");
    if (run.Shown() != std::set<WindowId>{main.id}) Fail(step, "a window came with the Esc that closed the menu");
}

// A message long enough to grow the box (an empty folder four levels deep
// with long names, chosen on the file page): every line of it shows, none
// under a band; a band is a row whose first 150 pixels of the message's
// column are nearly all tinted, which no row of text is.
void LongMessageShowsEveryLine(PlayerRun& run, const MainWindowPoints& points, const QString& output,
                               const QString& programFolder) {
    const char* step = "message box: a long message";
    Step(step);
    // Each name a line of its own: six lines with the text and the output folder.
    const QString folder = output + "/empty_copy_of_the_northern_depot_vehicle_0042" +
                           "/second_half_of_the_day_made_by_the_operator" + "/kept_for_the_audit_of_the_spring_of_2016" +
                           "/nothing_was_recorded_on_this_day_at_all";
    QDir().mkpath(folder);
    const XWindow main = run.Largest(step);
    Click(points.PageButton(0));
    const XWindow dialog = run.OpenedOne(step, [&] { Click(points.At(245, 85)); });
    Run("xdotool", {"type", "--delay", "5", folder});
    Run("xdotool", {"key", "Return"});
    run.WaitClosed(step, {dialog});
    // The open's busy window may come and go before the box: the box is the
    // window that shows the box's picture at (50, 70), drawn over white.
    QImage picture(programFolder + "/Theme/Default/msg_tip.png");
    QImage face(picture.size(), QImage::Format_RGB32);
    face.fill(Qt::white);
    QPainter(&face).drawImage(0, 0, picture);
    const auto showsPicture = [&](const XWindow& window) {
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, window.client.x() + 50, window.client.y() + 70, face.width(),
                                              face.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        if (shown.size() != face.size()) return false;
        qint64 distance = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                distance += std::abs(qGray(face.pixel(x, y)) - qGray(shown.pixel(x, y)));
        return distance < qint64(face.width()) * face.height() * 8;
    };
    XWindow box;
    QElapsedTimer waiting;
    waiting.start();
    while (box.id == 0) {
        for (WindowId id : run.Shown())
            if (id != main.id && showsPicture(Describe(id))) box = Describe(id);
        if (waiting.elapsed() > kWindowBoundMs) Fail(step, "no message box came");
        Pause(kPollMs);
    }
    run.CheckPlaced(step, box);
    Screenshot("long_message");
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, box.client.x(), box.client.y(), box.client.width(), box.client.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // Between the title strip and the buttons, in the message's column.
    const int left = 100, right = std::min(left + 150, shown.width() - 20);
    for (int y = 31; y < shown.height() - 40; ++y) {
        int tinted = 0;
        for (int x = left; x < right; ++x) tinted += qGray(shown.pixel(x, y)) < 250;
        if (tinted * 10 >= (right - left) * 9)
            Fail(step, QString("a band across the message at row %1 of %2").arg(y).arg(shown.height()));
    }
    Click(PopupExit(box));
    run.WaitClosed(step, {box});
}

void MissingRecordingRun(const QString& program, const QString& output, const QRect& area) {
    Step("message box: start on a recording that does not exist");
    const QString missing = output + "/no_such_folder/H20160305-100000P1N110.264";
    PlayerRun run(program, missing, output + "/windows_home_missing", area);
    // The main window and the box that names the path.
    std::vector<XWindow> shown = run.Opened("message box", 2, [] {});
    const auto box = std::min_element(shown.begin(), shown.end(), [](const XWindow& a, const XWindow& b) {
        return a.client.width() * a.client.height() < b.client.width() * b.client.height();
    });
    run.CheckPlaced("message box", *box);
    Click(PopupExit(*box));
    run.WaitClosed("message box", {*box});
    run.Terminate("message box: SIGTERM");
}

// A recording protected by a key, from the recorders' own builder.
QString WriteProtectedRecording(const QString& folder) {
    QDir().mkpath(folder);
    const QString path = folder + "/H20160305-101500P1N110.264";
    std::string error;
    if (!multifixture::WriteProtectedRecording(path.toStdString(), "secret", &error))
        Fail("password prompt", QString::fromStdString(error));
    return path;
}

// The busy window stands while the open waits for the password: under the
// prompt, above the main window and centred on it. It has no button, and
// the user cannot close it.
void CheckBusyWindow(PlayerRun& run, WindowId prompt) {
    const char* step = "busy window";
    const XWindow main = run.Largest(step);
    std::vector<XWindow> others;
    for (WindowId id : run.Shown())
        if (id != prompt && id != main.id) others.push_back(Describe(id));
    if (others.size() != 1) Fail(step, QString("%1 windows besides the prompt and the main window").arg(others.size()));
    XWindow& busy = others.front();
    run.CheckPlaced(step, busy, {prompt});
    const QPoint offCentre = busy.Frame().center() - main.Frame().center();
    if (offCentre.manhattanLength() > 2)
        Fail(step, QString("centred %1,%2 off the main window's centre").arg(offCentre.x()).arg(offCentre.y()));
}

// The rows of `window` that hold text, as bands of rows with dark pixels
// between `left` and `right`, top to bottom.
std::vector<std::pair<int, int>> InkBands(const XWindow& window, int left, int right, int bottom) {
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, window.client.x(), window.client.y(), window.client.width(), bottom)
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    std::vector<std::pair<int, int>> bands;
    int start = -1;
    for (int y = 0; y <= shown.height(); ++y) {
        bool ink = false;
        for (int x = left; y < shown.height() && x < right && !ink; ++x) ink = qGray(shown.pixel(x, y)) < 96;
        if (ink && start < 0) start = y;
        if (!ink && start >= 0) {
            bands.emplace_back(start, y - 1);
            start = -1;
        }
    }
    return bands;
}

// The refused prompt's texts (the refusal, the prompt in one or more lines,
// the password label) read back from the screen at their left ends, above
// the buttons: each line a band of its own, none as tall as two lines
// drawn over one another.
void CheckTextLinesApart(const char* step, const XWindow& prompt) {
    std::vector<int> heights;
    for (const auto& band : InkBands(prompt, 14, 60, prompt.client.height() - 50))
        if (band.second - band.first >= 4) heights.push_back(band.second - band.first + 1);  // not a frame's line
    QStringList seen;
    for (int height : heights) seen << QString::number(height);
    if (heights.size() < 4) Fail(step, "text bands of heights " + seen.join(' ') + ": fewer than the prompt's lines");
    std::vector<int> sorted = heights;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.back() * 2 > sorted[sorted.size() / 2] * 3)
        Fail(step, "text bands of heights " + seen.join(' ') + ": two lines over one another");
}

void PasswordPromptRun(const QString& program, const QString& output, const QRect& area) {
    Step("password prompt: start on a protected recording");
    const QString home = output + "/windows_home_password";
    QDir(output + "/protected").removeRecursively();
    const QString recording = WriteProtectedRecording(output + "/protected");
    PlayerRun run(program, recording, home, area);
    // The prompt comes over the main window and the busy window; it is
    // known by its English title. The start opens the recording; once the
    // map is ready it is opened again unless its prompt is already waiting,
    // so the prompt shows once: one cancel leaves none.
    run.WaitForLog("password prompt: map ready", "CLumbraDlg::OnMapTimer: map ready");
    const QString title = "Password required";
    const auto find = [&] { return run.Named("password prompt", title); };
    XWindow prompt = find();
    run.CheckPlaced("password prompt", prompt, {}, find);
    CheckBusyWindow(run, prompt.id);
    Screenshot("password_prompt");
    // A wrong password brings the prompt back with the refusal above its text.
    Step("password prompt: a wrong password");
    Run("xdotool", {"type", "--delay", "10", "not-the-password"});
    Run("xdotool", {"key", "Return"});
    run.WaitClosed("password prompt: wrong password", {prompt});
    prompt = find();
    run.CheckPlaced("password prompt: refused", prompt, {}, find);
    Screenshot("password_prompt_refused");
    CheckTextLinesApart("password prompt: refused", prompt);
    Click(prompt.At(prompt.client.width() - 51, prompt.client.height() - 24));  // Cancel
    run.WaitClosed("password prompt: cancel", {prompt});
    // The cancelled open ends with the busy window hidden: the main window
    // alone, no second prompt.
    QElapsedTimer ending;
    ending.start();
    while (run.Shown().size() != 1) {
        if (run.Shows(title)) Fail("password prompt", "a second prompt came after the cancel");
        if (ending.elapsed() > kWindowBoundMs) Fail("password prompt", "the busy window stays after the cancel");
        Pause(kPollMs);
    }
    run.Terminate("password prompt: SIGTERM");
}

void AssociationPromptRun(const QString& program, const QString& output, const QRect& area) {
    Step("association prompt: start without a recording, nothing associated");
    PlayerRun run(program, QString(), output + "/windows_home_prompt", area);
    OpenCheckAndClose(run, "association prompt", [] {}, PopupExit);
    // Then the main window comes.
    run.WaitForLog("association prompt: main window", "CLumbraApp: main window");
    run.Terminate("association prompt: SIGTERM");
}

void LoginRun(const QString& program, const QString& recording, const QString& output, const QRect& area) {
    Step("login window: start with the login required");
    const QString home = output + "/windows_home_login";
    PlayerRun run(program, recording, home, area, [&] {
        // The program's own key store in the private home says so.
        qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
        if (!CUserMgr::Instance().SetLoginRequired(true)) Fail("login window", "cannot require the login");
    });
    XWindow login = run.OpenedOne("login window", [] {});
    run.CheckPlaced("login window", login);
    // Cancel, beside OK under the password; cancelling ends the program.
    Click(login.At(login.client.width() / 2 + 76, login.client.height() / 2 + 47));
    run.WaitEnded("login window: cancel");
}

void DemoRun(const QString& program, const QString& recording, const QString& output, const QRect& area) {
    Step("main window: start on the demo recording");
    const QString home = output + "/windows_home_demo";
    PlayerRun run(program, recording, home, area, [&] {
        // A user besides the one working, for the user page's change and delete.
        qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
        if (!CUserMgr::Instance().AddUser(L"driver", L"driver-password")) Fail("main window", "cannot add a user");
    });
    // The start file is opened at start and again once the map is ready; a
    // snapshot taken while the second open replaces the first has no picture.
    // On fast cores the second open can overtake the first, which then never
    // plays, so the wait is for a play after the second open began.
    run.WaitForLogAfter("main window", "the start recording opened again", "CDlgVideo::PlayFileByIndex leave");
    // The busy window goes once the slot plays; on slow cores that can come
    // well after the log line.
    QElapsedTimer playing;
    playing.start();
    while (run.Shown().size() != 1) {
        if (playing.elapsed() > kWindowBoundMs) Fail("main window", "the busy window stays after the slot plays");
        Pause(kPollMs);
    }
    Pause(kPollMs * 5);  // the first pictures of the slot
    XWindow main = run.Largest("main window");
    run.CheckPlaced("main window", main);
    const MainWindowPoints points(main.client, QFileInfo(program).absolutePath());
    QuickClicksLeaveTheWindowInPlace(run, points, QFileInfo(program).absolutePath());
    EscClosesOnlyTheCellMenu(run, points);

    Step("snapshot: the file dialog saves the picture");
    XWindow save = run.OpenedOne("snapshot", [&] { Click(points.BarButton(CDlgCtrlBar::kCapture)); });
    run.CheckPlaced("snapshot", save);
    Click(save.At(save.client.width() - 51, save.client.height() - 54));  // Save
    run.WaitClosed("snapshot", {save});
    QElapsedTimer saving;
    saving.start();
    while (QDir(run.Home() + "/Player_Output").entryList({"*.jpg"}, QDir::Files).isEmpty()) {
        if (saving.elapsed() > kWindowBoundMs) Fail("snapshot", "no picture in " + run.Home() + "/Player_Output");
        Pause(kPollMs);
    }

    Step("report: the page and its notes page");
    std::vector<XWindow> report =
        run.Opened("report", 2, [&] { Click(points.BarButton(CDlgCtrlBar::kReport)); });
    const bool notesFirst = report[0].client.left() > report[1].client.left();
    XWindow& notes = report[notesFirst ? 0 : 1];
    XWindow& page = report[notesFirst ? 1 : 0];
    run.CheckPlaced("report: notes page", notes);
    run.CheckPlaced("report: page", page, {notes.id});

    TypeAtTheEndOfTheNotes(notes, QFileInfo(program).absolutePath());
    Step("report: Print reaches the print dialog");
    XWindow print = run.OpenedOne("print dialog", [&] {
        Click(notes.At(notes.client.width() - 49, notes.client.height() - 13));
    });
    run.CheckPlaced("print dialog", print);
    Step("report: the dialog's PDF printer writes both pages");
    Click(print.At(print.client.width() - 138, print.client.height() - 24));  // Print
    run.WaitClosed("print dialog", {print});
    const QString pdf = run.Home() + "/print.pdf";
    QElapsedTimer printing;
    printing.start();
    while (PdfPages(pdf) < 2) {
        if (printing.elapsed() > kWindowBoundMs) Fail("print to PDF", QString("%1 has %2 pages").arg(pdf).arg(PdfPages(pdf)));
        Pause(kPollMs);
    }
    CheckPrintedNotes(pdf);
    Step("report: the notes page's exit closes the report");
    Click(notes.At(notes.client.width() - 30, 10));
    run.WaitClosed("report: exit", report);

    OpenCheckAndClose(run, "picture adjustment", [&] { Click(points.BarButton(CDlgCtrlBar::kVideoAdjust)); },
                      [](const XWindow& w) { return w.At(w.client.width() - 63, w.client.height() - 23); });
    OpenCheckAndClose(run, "single conversion", [&] { Click(points.BarButton(CDlgCtrlBar::kConvert)); }, PopupExit);
    OpenCheckAndClose(run, "batch conversion", [&] { Click(points.BarButton(CDlgCtrlBar::kConvertMany)); }, PopupExit);

    Step("settings");
    XWindow settings = run.OpenedOne("settings", [&] { Click(points.PageButton(3)); });
    run.CheckPlaced("settings", settings);
    OpenCheckAndClose(run, "settings: map add-on", [&] { Click(settings.At(413, 142)); }, PopupExit, &settings);
    OpenCheckAndClose(run, "settings: file association", [&] { Click(settings.At(84, 545)); }, PopupExit, &settings);
    Click(settings.At(114, 40));  // the user page
    // The user page's buttons: new user, change, delete, 76 wide, 6 apart;
    // delete asks before it deletes.
    OpenCheckAndClose(run, "settings: new user", [&] { Click(settings.At(460, 633)); }, PopupExit, &settings);
    OpenCheckAndClose(run, "settings: change user", [&] { Click(settings.At(460 + 82, 633)); }, PopupExit, &settings);
    OpenCheckAndClose(run, "settings: delete user", [&] { Click(settings.At(460 + 2 * 82, 633)); }, PopupExit,
                      &settings);
    Click(PopupExit(settings));
    run.WaitClosed("settings", {settings});

    OpenCheckAndClose(run, "about box", [&] { Click(points.About()); }, PopupExit);

    // The file page's criteria: its two folder buttons at the top left.
    Click(points.PageButton(0));
    const auto fileDialogCancel = [](const XWindow& w) { return w.At(w.client.width() - 51, w.client.height() - 24); };
    OpenCheckAndClose(run, "file page: select files", [&] { Click(points.At(84, 85)); }, fileDialogCancel);
    OpenCheckAndClose(run, "file page: select folder", [&] { Click(points.At(245, 85)); }, fileDialogCancel);

    // The log page in its operation-log mode (the second entry of the mode
    // list at its top left): the database import at the right of its first
    // row opens a file dialog.
    Step("log page: operation log");
    Click(points.PageButton(2));
    Click(points.OnPage(85, 26));
    run.WaitForPopup("log page: mode list");
    Click(points.OnPage(85, 26 + 24));
    const int importWidth =
        QImage(QFileInfo(program).absolutePath() + "/Theme/Default/btn_very_long_normal.jpg").width();
    OpenCheckAndClose(run, "log page: import", [&] { Click(points.OnPage(-10 - importWidth / 2, 26)); },
                      fileDialogCancel);
    Click(points.PageButton(1));
    PlayFromTheStart(points, QFileInfo(program).absolutePath());
    ReportOpensInsideTheScreen(run, points, g_repeats.reportOpens);
    FullScreenKeepsTheBar(run, points, QFileInfo(program).absolutePath(), g_repeats.fullScreens);
    LongMessageShowsEveryLine(run, points, output, QFileInfo(program).absolutePath());
    run.Terminate("SIGTERM");
}

// Starts openbox and waits until it manages the screen.
void StartWindowManager(QProcess& manager) {
    Step("openbox");
    manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager.start("openbox", {});
    if (!manager.waitForStarted(kToolBoundMs)) Fail("openbox", "did not start: " + manager.errorString());
    QElapsedTimer timer;
    timer.start();
    while (!Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id")) {
        if (timer.elapsed() > kWindowBoundMs) Fail("openbox", "it never managed the screen");
        Pause(kPollMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || (QString(argv[4]) != "none" && QString(argv[4]) != "openbox")) {
        std::fprintf(stderr, "usage: player_windows_driver <program> <recording> <output folder> none|openbox\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    playerrun::SetDriverName(argv[4] == QString("openbox") ? "player_windows_openbox" : "player_windows_bare");
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString recording = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]) + "/" + argv[4];
    QDir().mkpath(output);
    g_failureFolder = output;

    QProcess manager;
    if (QString(argv[4]) == "openbox") {
        StartWindowManager(manager);
        g_repeats = Repeats{20, 10};
    }
    // Without panels the available area is the whole screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    MissingRecordingRun(program, output, area);
    LoginRun(program, recording, output, area);
    PasswordPromptRun(program, output, area);
    AssociationPromptRun(program, output, area);
    DemoRun(program, recording, output, area);

    if (manager.state() != QProcess::NotRunning) {
        manager.terminate();
        manager.waitForFinished(kToolBoundMs);
    }
    Step("passed");
    return 0;
}
