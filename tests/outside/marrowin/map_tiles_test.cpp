// Tiles from local MBTiles files under the map view: the right tile under a
// known point at two zooms, the background without a file, and damaged files
// that give background, no crash and no change to the file.
#include <cstdlib>
#include <functional>
#include <functional>

#include "tests/fixtures/mbtiles/mbtiles_writer.h"
#include "tests/outside/marrowin/map_test_host.h"
#include "tests/support/test_files.h"

namespace {

using namespace marrowintest;
using mbtilesfixture::MbtilesWriter;

constexpr double kLongitude = 113.95, kLatitude = 22.54;

std::string TileFile(int type) {
    const std::string folder = std::string(getenv("XDG_DATA_HOME")) + "/CorvanePlayer/Map/tiles/";
    std::system(("mkdir -p '" + folder + "'").c_str());
    return folder + std::to_string(type) + ".mbtiles";
}

// The tile holding the known point at `zoom`, counted from the top.
QPoint TileOf(int zoom) {
    const QPointF p = Project(kLongitude, kLatitude, 0, 0, zoom, QSize(0, 0)) +
                      QPointF(128 * std::pow(2.0, zoom), 128 * std::pow(2.0, zoom));
    return {static_cast<int>(p.x() / 256), static_cast<int>(p.y() / 256)};
}

class MapTilesTest : public MapHostTest {
protected:
    QColor CentreColour(int type, int zoom) {
        const int map = Map(type, kLongitude, kLatitude, zoom);
        const QColor colour(Grab().pixel(200, 150));
        MAP_FreeMap(map);
        return colour;
    }
};

TEST_F(MapTilesTest, TheTileUnderAKnownPointShowsItsOwnColour) {
    const std::string path = TileFile(1);
    {
        MbtilesWriter writer(path);
        writer.AddMetadata("minzoom", "3");
        writer.AddMetadata("maxzoom", "16");
        for (int zoom : {3, 16, 17}) writer.AddColourTilesAround(zoom, TileOf(zoom).x(), TileOf(zoom).y(), 1);
    }
    const std::string before = testsupport::ReadFile(path);
    for (int zoom : {3, 16}) {
        const QPoint tile = TileOf(zoom);
        const auto expected = mbtilesfixture::TileColour(zoom, tile.x(), tile.y());
        EXPECT_EQ(CentreColour(1, zoom), QColor(expected.r, expected.g, expected.b)) << zoom;
    }
    EXPECT_EQ(CentreColour(1, 10), kBackground);  // no tiles at that zoom
    EXPECT_EQ(CentreColour(1, 17), kBackground);  // beyond the set's largest zoom
    EXPECT_EQ(testsupport::ReadFile(path), before);
    EXPECT_EQ(CentreColour(7, 16), kBackground);  // no file for type 7
}

TEST_F(MapTilesTest, DamagedFilesGiveBackgroundAndStayAsTheyWere) {
    const QPoint tile = TileOf(16);
    const std::vector<uint8_t> notAPicture = {'n', 'o', ' ', 'p', 'n', 'g'};
    const struct {
        int type;
        std::function<void(const std::string&)> write;
    } cases[] = {
        {20, [](const std::string& path) { testsupport::WriteFile(path, std::string(8192, 'x')); }},
        {21, [](const std::string& path) { MbtilesWriter(path).Execute("DROP TABLE tiles"); }},
        {22, [&](const std::string& path) { MbtilesWriter(path).AddTile(16, tile.x(), tile.y(), notAPicture); }},
        {23, [&](const std::string& path) {
             MbtilesWriter(path).AddTile(16, tile.x(), tile.y(), std::vector<uint8_t>(2 << 20, 1));
         }},
        {24, [&](const std::string& path) {
             MbtilesWriter(path).AddTile(16, tile.x(), tile.y(), mbtilesfixture::SolidPng(4096, {1, 2, 3}));
         }},
        {25, [&](const std::string& path) {
             MbtilesWriter writer(path);
             writer.Execute("DROP TABLE tiles");
             writer.Execute("CREATE VIEW tiles AS SELECT 16 AS zoom_level, " + std::to_string(tile.x()) +
                            " AS tile_column, " + std::to_string((1 << 16) - 1 - tile.y()) +
                            " AS tile_row, zeroblob(2000000000) AS tile_data");
         }},
    };
    for (const auto& c : cases) {
        const std::string path = TileFile(c.type);
        c.write(path);
        const std::string before = testsupport::ReadFile(path);
        EXPECT_EQ(CentreColour(c.type, 16), kBackground) << c.type;
        EXPECT_EQ(testsupport::ReadFile(path), before) << c.type;
    }
    // The library's own log names the files it could not use and the tile it refused.
    const std::string logFolder = std::string(getenv("XDG_STATE_HOME")) + "/CorvanePlayer/Log/";
    std::string log;
    for (const std::string& name : testsupport::FolderNames(logFolder)) log += testsupport::ReadFile(logFolder + name);
    for (int type : {20, 21}) EXPECT_NE(log.find("tiles/" + std::to_string(type) + ".mbtiles not used"), std::string::npos) << log;
    EXPECT_NE(log.find("is no 256 or 512 pixel picture"), std::string::npos) << log;
}

}  // namespace
