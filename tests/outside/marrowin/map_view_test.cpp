// Real map views grabbed offscreen: the track at its projected pixels, the
// vehicle's arrow turned by its sector with its tip, the clicks reported after
// the mouse event, and the track, size and centre calls.
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include "tests/fixtures/demo_recordings/demo_track.h"
#include "tests/outside/marrowin/map_test_host.h"
#include "tests/support/test_home.h"

namespace {

using namespace marrowintest;

// At this zoom the world is 256 * 2^16 = 16777216 pixels wide, about 46603 per degree of
// longitude. OnView projects with the same constant, so a test has to open and recentre its map at
// this zoom for the expected pixels to hold.
constexpr int kDemoZoom = 16;

// A point of the demo loop `degrees` round from its east end.
QPointF LoopPoint(double degrees) {
    const double angle = degrees * std::numbers::pi / 180;
    // Metres in one degree of latitude. A degree of longitude is shorter by the cosine of the
    // latitude, so the longitude offset is divided by it to keep the loop round on the ground.
    // Angles run from east towards north: at 90 degrees the point lies due north of the loop's
    // centre.
    const double metresPerDegree = 111320.0;
    return {demo::kLoopCentreLongitude + demo::kLoopRadiusMetres * std::cos(angle) /
                                             (metresPerDegree * std::cos(demo::kLoopCentreLatitude * std::numbers::pi / 180)),
            demo::kLoopCentreLatitude + demo::kLoopRadiusMetres * std::sin(angle) / metresPerDegree};
}

// Expected positions come from Project in the host header and not from the library, so a wrong
// projection in the library shows up as a missing pixel.
class MapViewTest : public MapHostTest {
protected:
    // Pushes and draws the loop from 0 to `lastDegrees` on a new track.
    int DriveLoop(int handle, double lastDegrees) {
        // The checks here are EXPECT because gtest's ASSERT macros return without a value and
        // cannot stand in a function that returns int.
        int track = 0;
        EXPECT_EQ(MAP_TKInsertTrack(handle, &track), 0);
        // The end is included: a last degree of 60 gives 31 fixes, 2 degrees apart. Tests that
        // look for the fixes step through the same angles.
        for (double degrees = 0; degrees <= lastDegrees; degrees += 2) {
            const QPointF p = LoopPoint(degrees);
            EXPECT_EQ(MAP_TKPushPoint(track, Degrees(p.x()).c_str(), Degrees(p.y()).c_str()), 0);
            EXPECT_EQ(MAP_TKDrawPoint(track), 0);
        }
        return track;
    }
    // The compass is a sector number and not degrees: the tests find the arrow pointing up for 0
    // and right for 2. The result is not checked here, so a refused update shows only in the later
    // pixel or event checks. Degrees writes six decimals, which costs at most about 0.05 pixel at
    // this zoom.
    void PlaceVehicle(int handle, QPointF at, int compass, const wchar_t* tip) {
        MAP_UpdateVehicle(handle, 0, Degrees(at.x()).c_str(), Degrees(at.y()).c_str(), compass, 0, L"30.0 km/h",
                          L"", tip);
    }
    // Uses the view's size at the time of the call and the centre the caller names. After a
    // resize, a drag or a recentring, earlier results no longer apply.
    QPointF OnView(QPointF position, QPointF centre) const {
        return Project(position.x(), position.y(), centre.x(), centre.y(), kDemoZoom, View()->size());
    }
    // The plain function pointer takes the colour tests of the host header as well as lambdas
    // without captures; a lambda that captures would not compile.
    static int CountPixels(const QImage& image, bool (*test)(const QColor&)) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += test(QColor(image.pixel(x, y)));
        return count;
    }
};

TEST_F(MapViewTest, TheTrackArrowAndTipAreDrawnWhereTheFixesProject) {
    const QPointF centre = LoopPoint(50);
    const int map = Map(1, centre.x(), centre.y(), kDemoZoom);
    DriveLoop(map, 60);
    const QPointF last = LoopPoint(60);
    ASSERT_EQ(MAP_InsertVehicle(map, 0), 0);
    ASSERT_EQ(MAP_SetVehicleName(map, 0, L"Car 7"), 0);
    PlaceVehicle(map, last, 2, L"<span class ='b'>Speed:</span>30.00 km/h<br/>");
    ASSERT_EQ(MAP_SelectVehicle(map, 0), 0);

    QImage image = Grab();
    const QPointF vehicle = OnView(last, centre);
    int checked = 0;
    for (double degrees = 0; degrees <= 60; degrees += 2) {
        const QPointF at = OnView(LoopPoint(degrees), centre);
        // The 3 pixel margin keeps the search square around each fix inside the 400 × 300 image.
        // Fixes in the lower left 160 × 50 pixels are left out too.
        const bool inside = QRectF(3, 3, 394, 294).contains(at) && !QRectF(0, 250, 160, 50).contains(at);
        // Close to the vehicle its arrow can hide the line, so fixes within 60 pixels of it are
        // skipped.
        if (!inside || std::hypot(at.x() - vehicle.x(), at.y() - vehicle.y()) < 60) continue;
        EXPECT_TRUE(PixelNear(image, at, 1, IsTrackColour)) << degrees << " at " << at.x() << ',' << at.y();
        ++checked;
    }
    // Without this count the loop could skip every fix and still pass. At least 11 of the 31 have
    // to be looked at.
    EXPECT_GT(checked, 10);
    // Sector 2 turns the arrow east; the tip stands to its right.
    EXPECT_TRUE(PixelNear(image, vehicle + QPointF(9, 0), 1, IsArrowColour));
    // Nothing of the arrow's colour above the centre shows that the arrow was turned and not just
    // drawn larger.
    EXPECT_FALSE(PixelNear(image, vehicle + QPointF(0, -9), 1, IsArrowColour));
    // The scan covers 51 rows of 184 columns starting 16 pixels right of the vehicle. It can run
    // past the image's edge, so valid() has to come first: the && then keeps pixel() from being
    // asked for a point outside. Only the tip's exact fill colour counts, not its text.
    int tipPixels = 0;
    for (int y = -25; y <= 25; ++y)
        for (int x = 16; x < 200; ++x)
            tipPixels += image.valid(vehicle.toPoint() + QPoint(x, y)) &&
                         QColor(image.pixel(vehicle.toPoint() + QPoint(x, y))) == QColor(0xff, 0xff, 0xf4);
    EXPECT_GT(tipPixels, 500);

    // The same vehicle is updated in place, now with sector 0 and an empty tip, and both arrow
    // checks swap: colour above the centre, none to the right.
    PlaceVehicle(map, last, 0, L"");
    image = Grab();
    EXPECT_TRUE(PixelNear(image, vehicle + QPointF(0, -7), 1, IsArrowColour));
    EXPECT_FALSE(PixelNear(image, vehicle + QPointF(9, 0), 1, IsArrowColour));
}

// A view too small for the tip beside, above or below the vehicle (the
// report page's map on a small screen): the tip still leaves the vehicle's
// name line readable.
TEST_F(MapViewTest, ATipWithNoRoomBesideTheVehicleLeavesItsNameReadable) {
    const QPointF centre = LoopPoint(0);
    // The host is resized before the map is made, so the view starts out small. OnView of the
    // centre itself is then half the view, (120, 65), and the name line below begins at y = 65 +
    // 14 = 79.
    host_->resize(240, 130);
    const int map = Map(1, centre.x(), centre.y(), kDemoZoom);
    const QString name = "Vehicle: DEMO DRIVER";
    ASSERT_EQ(MAP_InsertVehicle(map, 0), 0);
    ASSERT_EQ(MAP_SetVehicleName(map, 0, name.toStdWString().c_str()), 0);
    PlaceVehicle(map, centre, 0,
                 L"<span class='b'>Speed:</span>30.00 km/h<br/><span class='b'>Time:</span>2016-03-05 10:00:54<br/>"
                 L"<span class='b'>Position:</span>E113.9000 N22.5000<br/><span class='b'>State:</span>ACC on");
    ASSERT_EQ(MAP_SelectVehicle(map, 0), 0);
    const QImage image = Grab();
    const QPointF vehicle = OnView(centre, centre);
    // The name's width depends on the font, so it is measured with the view's own font and not
    // with a fixed number.
    const QFontMetrics metrics(View()->font());
    const int width = metrics.horizontalAdvance(name);
    const QRect nameLine(int(vehicle.x()) - width / 2, int(vehicle.y()) + 14, width, metrics.height());
    const auto isTip = [](const QColor& c) { return c == QColor(0xff, 0xff, 0xf4); };
    // The tip has to be on screen at all; otherwise the zero expected below would hold for a view
    // that drew no tip.
    EXPECT_GT(CountPixels(image, [](const QColor& c) { return c == QColor(0xff, 0xff, 0xf4); }), 500);
    int covered = 0;
    for (int y = nameLine.top(); y <= nameLine.bottom(); ++y)
        for (int x = nameLine.left(); x <= nameLine.right(); ++x)
            covered += image.valid(x, y) && isTip(QColor(image.pixel(x, y)));
    EXPECT_EQ(covered, 0) << "name line " << nameLine.x() << ',' << nameLine.y() << ' ' << nameLine.width() << 'x'
                          << nameLine.height();
}

TEST_F(MapViewTest, ClicksOnTheVehicleAndATypeButtonAreReportedAfterTheMouseEvent) {
    const QPointF centre = LoopPoint(0);
    const int map = Map(1, centre.x(), centre.y(), kDemoZoom);
    MAP_InsertVehicle(map, 0);
    PlaceVehicle(map, centre, 0, L"");
    // mouseClick delivers press and release before it returns. The record still has to be empty
    // then, because the report is queued and arrives only with processEvents.
    QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_TRUE(events_.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].code, 102);
    EXPECT_EQ(events_[0].text, L"1");

    // Buttons +, -, centre, 0, 1, 3 from the right edge; hidden until shown.
    const QPoint typeThree(400 - 6 - 26 + 12, 6 + 12);
    // The point works out as (380, 18). While the toolbar is hidden a click there reports nothing,
    // so the count stays at 1 even after the queue has been run.
    QTest::mouseClick(View(), Qt::LeftButton, {}, typeThree);
    QCoreApplication::processEvents();
    EXPECT_EQ(events_.size(), 1u);
    ASSERT_EQ(MAP_ShowToolbar(map, 8, 1), 0);
    QTest::mouseClick(View(), Qt::LeftButton, {}, typeThree);
    QCoreApplication::processEvents();
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[1].code, 201);
    EXPECT_EQ(events_[1].text, L"3");
}

TEST_F(MapViewTest, DeleteTrackClearsMoveWndRefitsAndSetCenterCentres) {
    const QPointF centre = LoopPoint(30);
    const int map = Map(1, centre.x(), centre.y(), kDemoZoom);
    const int track = DriveLoop(map, 60);
    EXPECT_GT(CountPixels(Grab(), IsTrackColour), 100);
    ASSERT_EQ(MAP_TKDeleteTrack(track), 0);
    // Zero holds only if nothing else in the view passes IsTrackColour.
    EXPECT_EQ(CountPixels(Grab(), IsTrackColour), 0);
    // A deleted track's handle is refused with 1, for a new point as well as for a second delete.
    EXPECT_EQ(MAP_TKPushPoint(track, L"113.9", L"22.5"), 1);
    EXPECT_EQ(MAP_TKDeleteTrack(track), 1);

    // The view follows its host; MAP_MoveWnd refits it too.
    host_->resize(500, 350);
    EXPECT_EQ(View()->size(), QSize(500, 350));
    // This shrinks the view while the host keeps its size, so no resize of the host follows to
    // correct it and only MAP_MoveWnd can.
    View()->resize(10, 10);
    ASSERT_EQ(MAP_MoveWnd(map), 0);
    EXPECT_EQ(View()->size(), QSize(500, 350));

    const QPointF vehicle = LoopPoint(90);
    MAP_InsertVehicle(map, 0);
    PlaceVehicle(map, vehicle, 0, L"");
    ASSERT_EQ(MAP_SetCenter(map, Degrees(vehicle.x()).c_str(), Degrees(vehicle.y()).c_str(), kDemoZoom, 0), 0);
    // The recentred vehicle stands in the middle of the 500 × 350 view, at (250, 175). The arrow
    // is sought 8 pixels above, give or take 2.
    EXPECT_TRUE(PixelNear(Grab(), QPointF(250, 175 - 8), 2, IsArrowColour));
}

TEST_F(MapViewTest, DragPansAndTheWheelZoomsAboutTheCentre) {
    const QPointF centre = LoopPoint(0);
    const int map = Map(1, centre.x(), centre.y(), kDemoZoom);
    const QPointF vehicle = LoopPoint(10);
    MAP_InsertVehicle(map, 0);
    PlaceVehicle(map, vehicle, 0, L"");
    const QPointF at = OnView(vehicle, centre);
    ASSERT_TRUE(PixelNear(Grab(), at + QPointF(0, -7), 1, IsArrowColour));

    // The buttons argument is the state after the event, hence NoButton for the release. sendEvent
    // delivers at once, so the event can live on the stack.
    auto send = [&](QEvent::Type type, QPointF point, Qt::MouseButtons buttons) {
        QMouseEvent event(type, point, View()->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(View(), &event);
    };
    send(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton);
    send(QEvent::MouseMove, QPointF(140, 120), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(140, 120), Qt::NoButton);
    // The map follows the pointer: from (100, 100) to (140, 120) moves everything by (40, 20).
    const QPointF dragged = at + QPointF(40, 20);
    EXPECT_TRUE(PixelNear(Grab(), dragged + QPointF(0, -7), 1, IsArrowColour));
    // Click reports are queued, so without running the queue a click wrongly reported for the drag
    // would go unseen.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events_.empty());  // a drag is no click

    QWheelEvent wheel(QPointF(200, 150), View()->mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(View(), &wheel);
    const QPointF viewCentre(200, 150);
    // A wheel delta of 120 is one notch and one zoom level, which doubles distances from the
    // centre: 10 pixels right becomes 20. Rounding errors double too, hence the radius of 2. The 7
    // pixel arrow offset is not doubled, as the arrow keeps its size.
    const QPointF zoomed = viewCentre + (dragged - viewCentre) * 2;
    EXPECT_TRUE(PixelNear(Grab(), zoomed + QPointF(0, -7), 2, IsArrowColour));
}

}  // namespace
