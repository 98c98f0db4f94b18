/*
 * Finds a map type's tile file, opens it once and turns its blobs into pictures on demand. Tile
 * checks the zoom range, then the cache, and calls Decode on a miss. The cache is a list in order
 * of use plus an index of iterators into it, and the two must always hold the same keys.
 */
#include "outside/marrowin/tile_source.h"

#include <charconv>

#include <QBuffer>
#include <QImageReader>

#include "foundation/helpers/log.h"
#include "platform/core/folders.h"
#include "platform/core/regular_file.h"

namespace marrowin {

namespace {

// The set's zoom bound `name` into `zoom` when the metadata gives a number.
void ReadZoomRange(const std::map<std::string, std::string>& metadata, const char* name, int& zoom) {
    const auto found = metadata.find(name);
    if (found == metadata.end()) return;
    int value = 0;
    const std::string& text = found->second;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "14" is taken, while "14.5" or an empty text leaves `zoom`
    // at its default.
    if (result.ec == std::errc() && result.ptr == text.data() + text.size()) zoom = value;
}

bool IsTilePicture(const QImage& picture) {
    return !picture.isNull() && picture.width() == picture.height() &&
           (picture.width() == 256 || picture.width() == 512);
}

}  // namespace

std::string TileSource::FindTileFile(int mapType) {
    const std::string name = "Map/tiles/" + std::to_string(mapType) + ".mbtiles";
    for (const std::string& folder : {core::DataDir() + "CorvanePlayer/", core::ProgramFolder()})
        // SQLite's own open would wait on a FIFO under the name.
        if (core::OpensAsRegularFile((folder + name).c_str())) return folder + name;
    return {};
}

TileSource::TileSource(int mapType) {
    const std::string path = FindTileFile(mapType);
    if (path.empty()) return;
    std::string error;
    reader_ = MbtilesReader::Open(path, error);
    if (!reader_) {
        CLog::Write(CLog::GetInstance(), 2, "map tiles %s not used: %s", path.c_str(), error.c_str());
        return;
    }
    ReadZoomRange(reader_->Metadata(), "minzoom", smallestZoom_);
    ReadZoomRange(reader_->Metadata(), "maxzoom", largestZoom_);
}

QImage TileSource::Tile(int z, int x, int y) {
    // Zooms outside the range return before the cache, so they push nothing out of it.
    if (!reader_ || z < smallestZoom_ || z > largestZoom_) return {};
    const Key key{z, x, y};
    if (auto found = index_.find(key); found != index_.end()) {
        // Splicing moves the node without copying it, and the iterator kept in `index_` stays
        // valid.
        recent_.splice(recent_.begin(), recent_, found->second);
        return found->second->second;
    }
    // A null picture is stored too, so a missing or bad tile is not read again at each repaint.
    recent_.emplace_front(key, Decode(z, x, y));
    index_[key] = recent_.begin();
    if (recent_.size() > kCachedTiles) {
        // The index entry goes first, as its key is read from the node about to be removed. The
        // 257th tile pushes out the one unused for longest.
        index_.erase(recent_.back().first);
        recent_.pop_back();
    }
    return recent_.front().second;
}

QImage TileSource::Decode(int z, int x, int y) {
    const auto bytes = reader_->ReadTile(z, x, y);
    if (!bytes) return {};
    // fromRawData does not copy, so `bytes` must outlive the buffer and the reader.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                              static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header's size decides before anything is decoded, so a tile that
    // claims a huge picture costs nothing.
    const QSize size = reader.size();
    QImage picture;
    // An unreadable header gives an invalid size of -1 by -1, which is square but fails the 256 or
    // 512 test.
    if (size.width() == size.height() && (size.width() == 256 || size.width() == 512)) picture = reader.read();
    if (!IsTilePicture(picture)) {
        // Only the first bad tile of a source is logged, so a broken set does not flood the log.
        if (!tracedBadTile_)
            CLog::Write(CLog::GetInstance(), 2, "map tile %d/%d/%d is no 256 or 512 pixel picture", z, x, y);
        tracedBadTile_ = true;
        return {};
    }
    return picture;
}

}  // namespace marrowin
