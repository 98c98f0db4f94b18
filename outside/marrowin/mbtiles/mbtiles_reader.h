// Reads map tiles and metadata from an MBTiles file (SQLite: table `tiles`
// with TMS rows, table `metadata`). The file comes from outside: it is opened
// read-only and defensive, its schema untrusted, every value bound, a blob
// over 1 MiB refused unread and every statement's work bounded, so a crafted
// file gives missing tiles, never a crash or a hang. Qt-free; one thread at
// a time per reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace marrowin {

class MbtilesReader {
public:
    static constexpr size_t kLargestTileBytes = 1u << 20;

    // Null with `error` set when the file is no readable database or has no
    // usable `tiles` table.
    static std::unique_ptr<MbtilesReader> Open(const std::string& path, std::string& error);
    // The same over a database image in memory (kept, read-only).
    static std::unique_ptr<MbtilesReader> OpenImage(const uint8_t* data, size_t size, std::string& error);

    ~MbtilesReader();
    MbtilesReader(const MbtilesReader&) = delete;
    MbtilesReader& operator=(const MbtilesReader&) = delete;

    // The `metadata` table's names and values (empty without one).
    const std::map<std::string, std::string>& Metadata() const { return metadata_; }
    // The bytes of tile (z, x, y) with y counted from the top, as the view
    // numbers tiles; none when it is missing, unreadable or over 1 MiB.
    std::optional<std::vector<uint8_t>> ReadTile(int z, int x, int y);

private:
    explicit MbtilesReader(sqlite3* db);
    static std::unique_ptr<MbtilesReader> Prepare(sqlite3* db, std::string& error);
    void ReadMetadata();
    // One step of `statement`, stopped when it works far longer than a tile
    // look-up needs.
    int StepBounded(sqlite3_stmt* statement);
    static int StopLongWork(void* reader);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* tileQuery_ = nullptr;
    int workCalls_ = 0;
    std::unique_ptr<std::vector<uint8_t>> image_;  // the database of OpenImage
    std::map<std::string, std::string> metadata_;
};

}  // namespace marrowin
