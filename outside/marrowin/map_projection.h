// Web Mercator as tile sets use it: a position becomes a point of the world
// square (0..1 both ways, y down), which zoom z scales to 256 * 2^z pixels.
// Pure functions; any thread.
#pragma once

#include <QPointF>

namespace marrowin {

struct MapProjection {
    static constexpr double kLargestLatitude = 85.0511287798;
    static constexpr int kTilePixels = 256;
    static constexpr int kSmallestZoom = 1;
    static constexpr int kLargestZoom = 19;

    // Latitudes beyond ±kLargestLatitude are drawn at the edge.
    static QPointF ToWorld(double longitude, double latitude);
    static void FromWorld(QPointF world, double& longitude, double& latitude);
    // Pixels of the whole world at `zoom`.
    static double WorldPixels(int zoom);
    // Metres on the ground per pixel at `latitude` and `zoom`.
    static double MetresPerPixel(double latitude, int zoom);
    static int ClampZoom(int zoom);
};

}  // namespace marrowin
