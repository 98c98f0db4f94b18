/*
 * Prepares the data and windows of the report tests and replaces map calls with ones that leave a
 * record. The fixture holds one page at a time: opening another closes the last, and teardown
 * closes it before the base class cleans up. The replaced map calls capture nothing, so they reach
 * their record and the init result through statics. All RecordedMapView objects therefore share
 * one record, and constructing another clears it.
 */
#include "tests/tools/report_test_support.h"

#include <QImage>
#include <QtTest/QTest>

#include <cstring>
#include <vector>

#include "tools/report/run_report_page.h"
#include "views/map_adapter.h"

namespace reporttest {

namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// A null argument is recorded as "null", which keeps it apart from an empty text.
std::string Wide(const wchar_t* text) { return text ? QString::fromWCharArray(text).toStdString() : "null"; }

}  // namespace

void ReportPageTest::SetUp() {
    ToolsTest::SetUp();
    MapInitialize();
    const Qt::GlobalColor colours[] = {Qt::red, Qt::green, Qt::blue};
    // Index 3 gets no file, though MakeRequest lists its path.
    for (int i = 0; i < 3; ++i) {
        QImage picture(352, 240, QImage::Format_RGB888);
        picture.fill(colours[i]);
        ASSERT_TRUE(picture.save(Picture(i), "BMP"));
    }
}

void ReportPageTest::TearDown() {
    ClosePage();
    ToolsTest::TearDown();
}

QString ReportPageTest::Picture(int index) const {
    return QString::fromStdString(root_) + QStringLiteral("/snapshot%1.bmp").arg(index);
}

ReportRequest ReportPageTest::MakeRequest() const {
    ReportRequest request;
    for (int i = 0; i < 4; ++i) request.picturePaths.push_back(Picture(i).toStdWString());
    request.gps.heading = 9000;
    request.gps.auxValue = 321;
    request.status.speed = 1230;
    std::strcpy(request.terminal.texts[2], "Bus 7");
    request.driverText = L"Driver Li";
    request.longitudeText = L"113.930000";
    request.latitudeText = L"22.540000";
    request.speedTenths = 123;
    request.compassSector = 2;
    // SYSTEMTIME has the weekday third, so 4 is Thursday and 17 the day of the month.
    request.pictureTime = SYSTEMTIME{2026, 12, 4, 17, 10, 20, 30, 0};
    for (size_t i = 0; i < request.lines.size(); ++i) request.lines[i] = L"L" + std::to_wstring(i + 1);
    return request;
}

// The returned reference holds only until the next OpenPage or ClosePage, which destroys the page.
CDlgGetPicture& ReportPageTest::OpenPage(const ReportRequest& request) {
    ClosePage();
    page_ = std::make_unique<CDlgGetPicture>();
    FillReportPage(*page_, request);
    page_->open();
    // EXPECT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
    return *page_;
}

void ReportPageTest::ClosePage() {
    if (page_) page_->close();
    page_.reset();
    // Runs pending deleteLater calls now; otherwise they would wait for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

MarrowinCalls RecordedMapView::Table() const {
    MarrowinCalls table = MarrowinCalls::Library();
    // initResult is read at the call, so a test can still change it after taking the table.
    table.initMap = [](int, QWidget*, int, const wchar_t*, const wchar_t*, int, const wchar_t*, int, const wchar_t*,
                       int* handle, int) {
        Calls().push_back("init");
        *handle = initResult == 0 ? 7 : 0;
        return initResult;
    };
    table.setMapMarkerCallback = [](int, void*, MAP_MarkerCallback) { return 0; };
    table.isLoadComplete = [](int) { return 1; };
    table.showToolbar = [](int, int, int) { return 0; };
    table.setCenter = [](int, const wchar_t* lon, const wchar_t* lat, int, int) {
        Calls().push_back("centre " + Wide(lon) + " " + Wide(lat));
        return 0;
    };
    table.moveWnd = [](int) {
        Calls().push_back("move");
        return 0;
    };
    table.freeMap = [](int handle) {
        Calls().push_back("free " + std::to_string(handle));
        return 0;
    };
    // Like the other calls that only return a value, this leaves no line, so Count can't see it.
    table.insertVehicle = [](int, int) { return 0; };
    table.setVehicleName = [](int, int, const wchar_t* name) {
        Calls().push_back("name " + Wide(name));
        return 0;
    };
    table.updateVehicle = [](int, int id, const wchar_t* lon, const wchar_t* lat, int, int, const wchar_t*,
                             const wchar_t*, const wchar_t*) {
        Calls().push_back("update " + std::to_string(id) + " " + Wide(lon) + " " + Wide(lat));
        return 0;
    };
    table.selectVehicle = [](int, int) { return 0; };
    table.deleteVehicle = [](int, int) { return 0; };
    table.insertTrack = [](int, int* track) {
        *track = 1;
        return 0;
    };
    table.pushPoint = [](int, const wchar_t*, const wchar_t*) { return 0; };
    table.drawPoint = [](int) { return 0; };
    table.deleteTrack = [](int) { return 0; };
    return table;
}

void RecordedMapView::Clear() {
    Calls().clear();
    // The constructor comes through here too, so set a failing result after creating the object.
    initResult = 0;
}

// Matches by prefix: "update 1" also counts a line starting "update 12".
int RecordedMapView::Count(const std::string& call) const {
    int count = 0;
    for (const std::string& line : Calls())
        if (line.rfind(call, 0) == 0) ++count;
    return count;
}

// Searches from the newest line back; no match gives an empty string.
std::string RecordedMapView::Last(const std::string& call) const {
    for (auto it = Calls().rbegin(); it != Calls().rend(); ++it)
        if (it->rfind(call, 0) == 0) return *it;
    return {};
}

}  // namespace reporttest
