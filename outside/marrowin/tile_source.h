// The pictures of one map type's tiles from its local MBTiles file,
// "Map/tiles/<type>.mbtiles" in the user's data folder, else in the program
// folder; without a usable file there are no tiles. Decoded tiles, and the
// knowledge that one is missing, sit in a small LRU cache. A tile that is no
// picture, or not 256 or 512 pixels square, is missing, and so is every tile
// outside the zooms the set's metadata gives. GUI thread.
#pragma once

#include <QImage>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "outside/marrowin/mbtiles/mbtiles_reader.h"

namespace marrowin {

class TileSource {
public:
    static constexpr size_t kCachedTiles = 256;

    explicit TileSource(int mapType);
    // The tile (z, x, y) counted from the top; null when missing.
    QImage Tile(int z, int x, int y);
    bool HasFile() const { return reader_ != nullptr; }

    // Where the tiles of `mapType` are looked for, first found first.
    static std::string FindTileFile(int mapType);

private:
    using Key = std::tuple<int, int, int>;
    QImage Decode(int z, int x, int y);

    std::unique_ptr<MbtilesReader> reader_;
    std::list<std::pair<Key, QImage>> recent_;  // most recent first
    std::map<Key, std::list<std::pair<Key, QImage>>::iterator> index_;
    bool tracedBadTile_ = false;
    int smallestZoom_ = 0;
    int largestZoom_ = 30;
};

}  // namespace marrowin
