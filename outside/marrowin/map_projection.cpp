/*
 * Converts between degrees and the unit world square, and derives pixel and ground sizes from the
 * zoom level.
 */
#include "outside/marrowin/map_projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace marrowin {

namespace {
constexpr double kEquatorMetres = 40075016.686;
}

QPointF MapProjection::ToWorld(double longitude, double latitude) {
    // At 90 degrees the sine is 1 and the division below would be by zero; at the clamped limit y
    // comes out as about 0, the top edge.
    const double clamped = std::clamp(latitude, -kLargestLatitude, kLargestLatitude);
    const double sine = std::sin(clamped * std::numbers::pi / 180);
    const double x = (longitude + 180) / 360;
    const double y = 0.5 - std::log((1 + sine) / (1 - sine)) / (4 * std::numbers::pi);
    return {x, y};
}

void MapProjection::FromWorld(QPointF world, double& longitude, double& latitude) {
    longitude = world.x() * 360 - 180;
    const double n = std::numbers::pi * (1 - 2 * world.y());
    latitude = std::atan(std::sinh(n)) * 180 / std::numbers::pi;
}

double MapProjection::WorldPixels(int zoom) { return kTilePixels * std::ldexp(1.0, zoom); }

double MapProjection::MetresPerPixel(double latitude, int zoom) {
    // At the equator and zoom 1: 40075016.686 / 512, about 78271.5 metres.
    return kEquatorMetres * std::cos(latitude * std::numbers::pi / 180) / WorldPixels(zoom);
}

int MapProjection::ClampZoom(int zoom) { return std::clamp(zoom, kSmallestZoom, kLargestZoom); }

}  // namespace marrowin
