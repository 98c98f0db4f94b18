// The MAP_ calls' statuses: bad texts and handles, calls off the GUI thread
// or outside initialisation, views whose parent is gone, freeing from inside
// the callback, no widget left behind and no connection ever made.
#include <QApplication>

#include <thread>

#include "tests/outside/marrowin/map_test_host.h"
#include "tests/support/loopback_server.h"

namespace {

using namespace marrowintest;

using MapCallsTest = MapHostTest;

// Drives the MAP_ functions with good and bad calls and checks the status that comes back: 0 for
// done, 1 for a refused argument or a handle that is unknown or gone, 2 outside initialisation and
// 3 off the GUI thread. Map handles and track ids are plain numbers that outlive what they stand
// for, so several tests use one again after its map was freed, its parent deleted or the library
// uninitialised. Where a test depends on Qt events, it sends or processes them itself.
TEST_F(MapCallsTest, BadCoordinateTextsGiveOneAndChangeNothing) {
    const int map = Map(1, 113.95, 22.54, 16);
    int track = 0;
    ASSERT_EQ(MAP_TKInsertTrack(map, &track), 0);
    MAP_InsertVehicle(map, 0);
    // 200 is out of range for longitude and latitude alike, 1e999 overflows a double, 22.5x is a
    // number with a stray letter behind it, and the last is 22 in Arabic-Indic digits.
    for (const wchar_t* bad : {L"", L"abc", L"1e999", L"200", L"nan", L"inf", L"22.5x", L"\u0662\u0662"}) {
        EXPECT_EQ(MAP_SetCenter(map, bad, L"22.5", 16, 0), 1) << bad;
        EXPECT_EQ(MAP_SetCenter(map, L"113.9", bad, 16, 0), 1) << bad;
        EXPECT_EQ(MAP_TKPushPoint(track, bad, L"22.5"), 1) << bad;
        EXPECT_EQ(MAP_UpdateVehicle(map, 0, L"113.9", bad, 0, 0, L"", L"", L""), 1) << bad;
        // A failed call must not write the handle; -5 makes a write visible.
        int handle = -5;
        EXPECT_EQ(MAP_InitMap(1, host_, 16, bad, L"22.5", 0, L"default", 1, L"", &handle, 1), 1) << bad;
        EXPECT_EQ(handle, -5);
    }
    EXPECT_EQ(MAP_SetCenter(map, L"-180", L"-90", 16, 0), 0);
    EXPECT_EQ(MAP_SetCenter(map, nullptr, L"1", 16, 0), 1);
    int handle = 0;
    EXPECT_EQ(MAP_InitMap(1, host_, 16, L"1", L"1", 0, L"satellite", 1, L"", &handle, 1), 1);
    EXPECT_EQ(MAP_InitMap(1, nullptr, 16, L"1", L"1", 0, L"default", 1, L"", &handle, 1), 1);
    EXPECT_EQ(MAP_SetCenter(999, L"1", L"1", 16, 0), 1);
    EXPECT_EQ(MAP_SelectVehicle(map, 5), 1);
    EXPECT_EQ(MAP_ShowToolbar(map, 3, 1), 1);
}

TEST_F(MapCallsTest, HandlesAndTracksCountUpAndTrackIdsAreGlobal) {
    const int first = Map(1, 1, 1, 16);
    const int second = Map(8, 1, 1, 8, L"8");
    EXPECT_GT(second, first);
    int a = 0, b = 0;
    ASSERT_EQ(MAP_TKInsertTrack(first, &a), 0);
    ASSERT_EQ(MAP_TKInsertTrack(second, &b), 0);
    EXPECT_GT(b, a);
    // The result works as a status here, not as yes or no: 0 while the map lives, 1 once it is
    // freed.
    EXPECT_EQ(MAP_IsLoadComplete(first), 0);
    ASSERT_EQ(MAP_FreeMap(first), 0);
    EXPECT_EQ(MAP_IsLoadComplete(first), 1);
    // Track calls name no map, so the id alone must tell that a went with the first map while b
    // still belongs to the second.
    EXPECT_EQ(MAP_TKDrawPoint(a), 1);
    EXPECT_EQ(MAP_TKDrawPoint(b), 0);
    const int third = Map(1, 1, 1, 16);
    // The freed handle is not given out again, so the old number does not come to mean the new
    // map.
    EXPECT_GT(third, second);
    EXPECT_EQ(MAP_LoadSkin(L"WinXP.Royale.cjstyles"), 0);
    EXPECT_EQ(MAP_InitLangague(L"turkey"), 0);
    EXPECT_EQ(MAP_LoadSkin(nullptr), 1);
    EXPECT_EQ(MAP_InsertVehicle(third, 4), 0);
    EXPECT_EQ(MAP_DeleteVehicle(third, 4), 0);
    EXPECT_EQ(MAP_DeleteVehicle(third, 4), 1);
    EXPECT_EQ(MAP_SetVehicleName(third, 4, L"gone"), 1);
}

TEST_F(MapCallsTest, OffTheGuiThreadGivesThreeAndOutsideInitialisationTwo) {
    const int map = Map(1, 1, 1, 16);
    int fromWorker = -1, initFromWorker = -1;
    std::thread worker([&] {
        fromWorker = MAP_SetCenter(map, L"1", L"1", 16, 0);
        initFromWorker = MAP_Initialize();
    });
    worker.join();
    EXPECT_EQ(fromWorker, 3);
    EXPECT_EQ(initFromWorker, 3);
    double x = 0, y = 0;
    // The coordinate call is exempt from the thread rule and gives 0 from a worker too.
    std::thread pure([&] { fromWorker = MAP_FixGps(1.5, 2.5, &x, &y); });
    pure.join();
    EXPECT_EQ(fromWorker, 0);

    ASSERT_EQ(MAP_UnInitialize(), 0);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(MAP_SetCenter(map, L"1", L"1", 16, 0), 2);
    int handle = 0;
    EXPECT_EQ(MAP_InitMap(1, host_, 16, L"1", L"1", 0, L"default", 1, L"", &handle, 1), 2);
    EXPECT_EQ(MAP_UnInitialize(), 2);
    ASSERT_EQ(MAP_Initialize(), 0);
    // The old handle now gives 1 instead of 2: initialising again does not bring the earlier map
    // back.
    EXPECT_EQ(MAP_SetCenter(map, L"1", L"1", 16, 0), 1);
}

TEST_F(MapCallsTest, AViewWhoseParentIsGoneLeavesADeadHandle) {
    auto* pane = new QWidget(host_);
    int handle = 0;
    ASSERT_EQ(MAP_InitMap(1, pane, 16, L"1", L"1", 0, L"default", 1, L"", &handle, 1), 0);
    int track = 0;
    ASSERT_EQ(MAP_TKInsertTrack(handle, &track), 0);
    // Qt deletes child widgets with their parent, so the view goes without MAP_FreeMap. The handle
    // must then count as unknown, and freeing it gives 1.
    delete pane;
    EXPECT_EQ(MAP_MoveWnd(handle), 1);
    EXPECT_EQ(MAP_IsLoadComplete(handle), 1);
    EXPECT_EQ(MAP_TKPushPoint(track, L"1", L"1"), 1);
    EXPECT_EQ(MAP_FreeMap(handle), 1);
}

// Starts at -1, so the 0 checked after the click shows both that the callback ran and that freeing
// succeeded inside it.
int g_freedFromCallback = -1;
int g_handleToFree = 0;

void FreeFromCallback(int, const wchar_t*, int, int, void*) { g_freedFromCallback = MAP_FreeMap(g_handleToFree); }

TEST_F(MapCallsTest, TheCallbackMayFreeItsMapAndRoundsLeaveNoWidget) {
    g_handleToFree = Map(1, 1, 1, 16);
    MAP_SetMapMarkerCB(g_handleToFree, nullptr, FreeFromCallback);
    MAP_InsertVehicle(g_handleToFree, 0);
    // The vehicle sits at the map's own centre, 1 and 1, so a click in the middle of the view
    // lands on it.
    MAP_UpdateVehicle(g_handleToFree, 0, L"1", L"1", 0, 0, L"", L"", L"");
    QWidget* view = View();
    ASSERT_NE(view, nullptr);
    const QPoint centre = view->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, view->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, view->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QApplication::sendEvent(view, &release);
    QCoreApplication::processEvents();
    EXPECT_EQ(g_freedFromCallback, 0);
    // Qt holds deferred deletions back until control returns to an event loop, which does not
    // happen inside the test body, so they are sent by hand before looking for the view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(View(), nullptr);

    const qsizetype widgets = QApplication::allWidgets().size();
    for (int round = 0; round < 100; ++round) {
        const int map = Map(round % 2 ? 8 : 1, 1, 1, 16);
        int track = 0;
        MAP_TKInsertTrack(map, &track);
        ASSERT_EQ(MAP_FreeMap(map), 0);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
}

TEST_F(MapCallsTest, AServerGivenAsAddressAndPortIsNeverContacted) {
    testsupport::LoopbackServer server;
    ASSERT_EQ(MAP_SetMapIPPort(L"127.0.0.1", std::to_wstring(server.Port()).c_str()), 0);
    ASSERT_EQ(MAP_SetMapLoadPos(1), 0);
    const int map = Map(0, 113.95, 22.54, 16);
    MAP_ShowToolbar(map, 8, 1);
    for (int zoom : {1, 3, 10, 16, 19}) {
        ASSERT_EQ(MAP_SetCenter(map, L"113.95", L"22.54", zoom, 0), 0);
        // Painting and then handling events at each zoom gives a connection the chance to start
        // before the final check.
        Grab();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(server.HasPendingClient());
}

TEST_F(MapCallsTest, TheCoordinateCallsGiveThePositionBack) {
    double x = 0, y = 0;
    EXPECT_EQ(MAP_FixGps(113.91234, 22.54321, &x, &y), 0);
    EXPECT_EQ(x, 113.91234);
    EXPECT_EQ(y, 22.54321);
    EXPECT_EQ(MAP_ConvertGps(0, -1.5, 2.5, 2, &x, &y), 0);
    EXPECT_EQ(x, -1.5);
    // The status is 1 for this first argument, yet the position is still handed back.
    EXPECT_EQ(MAP_ConvertGps(1, 3.5, 4.5, 2, &x, &y), 1);
    EXPECT_EQ(y, 4.5);
    EXPECT_EQ(MAP_FixGps(1, 1, nullptr, &y), 1);
}

}  // namespace
