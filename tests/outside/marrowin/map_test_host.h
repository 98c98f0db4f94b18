// A 400 × 300 host window with the map library initialised, and what the
// tests need to find pixels: the projection worked out independently of the
// library, the colours it draws with, and the callback's record.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "outside/marrowin/include/marrowin.h"

namespace marrowintest {

inline const QColor kBackground(0xe9, 0xe6, 0xdf);

// Where (longitude, latitude) lands in a view of `size` centred on
// (centreLongitude, centreLatitude) at `zoom`.
inline QPointF Project(double longitude, double latitude, double centreLongitude, double centreLatitude, int zoom,
                       QSize size) {
    auto world = [zoom](double lon, double lat) {
        const double scale = 256.0 * std::pow(2.0, zoom);
        const double phi = lat * std::numbers::pi / 180;
        return QPointF((lon + 180) / 360 * scale,
                       (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / std::numbers::pi) / 2 * scale);
    };
    return world(longitude, latitude) - world(centreLongitude, centreLatitude) +
           QPointF(size.width() / 2.0, size.height() / 2.0);
}

inline std::wstring Degrees(double value) { return std::to_wstring(value); }

struct MarkerEvent {
    int code;
    std::wstring text;
    int a;
};

class MapHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = new QWidget;
        host_->resize(400, 300);
        host_->show();
        ASSERT_EQ(MAP_Initialize(), 0);
        events_.clear();
    }
    void TearDown() override {
        EXPECT_EQ(MAP_UnInitialize(), 0);
        delete host_;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A map of `type` centred on the position at `zoom`; its handle.
    int Map(int type, double longitude, double latitude, int zoom, const wchar_t* types = L"0,1,3") {
        int handle = 0;
        EXPECT_EQ(MAP_InitMap(type, host_, zoom, Degrees(longitude).c_str(), Degrees(latitude).c_str(), 0,
                              L"default", 1, types, &handle, 1),
                  0);
        MAP_SetMapMarkerCB(handle, this, Record);
        return handle;
    }
    QWidget* View() const { return host_->findChild<QWidget*>(); }
    QImage Grab() const { return host_->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    static void Record(int code, const wchar_t* text, int a, int, void* user) {
        static_cast<MapHostTest*>(user)->events_.push_back({code, text, a});
    }

    QWidget* host_ = nullptr;
    std::vector<MarkerEvent> events_;
};

// True when a pixel within `radius` of `at` satisfies `test`.
template <class Test>
bool PixelNear(const QImage& image, QPointF at, int radius, Test&& test) {
    const int cx = static_cast<int>(std::lround(at.x())), cy = static_cast<int>(std::lround(at.y()));
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (image.valid(x, y) && test(QColor(image.pixel(x, y)))) return true;
    return false;
}

inline bool IsTrackColour(const QColor& c) { return c.blue() > 150 && c.red() < 110 && c.green() < 140; }
inline bool IsArrowColour(const QColor& c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; }

}  // namespace marrowintest
