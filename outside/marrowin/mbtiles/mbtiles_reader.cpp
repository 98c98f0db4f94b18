/*
 * Serves tiles from an SQLite connection through one prepared query that is reused for each
 * look-up. Open and OpenImage differ only in how they get the connection; both pass it to Prepare,
 * which restricts it, compiles the query and loads the metadata once. Rows are fetched through
 * StepBounded, whose progress callback counts work in the reader and aborts a step that runs too
 * long. An aborted step looks to the callers like the end of the rows.
 */
#include "outside/marrowin/mbtiles/mbtiles_reader.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include "platform/core/regular_file.h"

namespace marrowin {

namespace {

// A tile set's statements are a few index look-ups: far below these bounds,
// which stop a crafted view from running long or building a huge value.
constexpr int kProgressSteps = 1000;
// SQLite calls back about every 1000 virtual machine instructions, so a step is cut off after
// roughly 10 million.
constexpr int kLongestWork = 10000;  // progress callbacks per statement
// 4 MiB, which leaves room above the 1 MiB tile limit for a full-sized tile and its row.
constexpr int kLongestValue = 4 << 20;
// 1 << 30 is the largest power of two an int holds, so the shifts in ReadTile cannot overflow.
constexpr int kDeepestZoom = 30;

// Must run before any statement is prepared against the file's schema. One refused setting fails
// the whole open.
bool Harden(sqlite3* db) {
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kLongestValue);
    return sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK &&
           sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) == SQLITE_OK &&
           sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr) == SQLITE_OK &&
           sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr) == SQLITE_OK &&
           sqlite3_exec(db, "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Must be called before the connection is closed, since the message belongs to it. SQLite leaves
// `db` null when it could not allocate one.
std::string ErrorOf(sqlite3* db, const char* what) {
    return std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = sqlite3_column_text(statement, column);
    // The byte count is asked for after the text, because fetching the text may convert the value
    // and change its size. A NULL column gives an empty string.
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

}  // namespace

int MbtilesReader::StopLongWork(void* reader) {
    // A nonzero return makes SQLite interrupt the running step.
    return ++static_cast<MbtilesReader*>(reader)->workCalls_ > kLongestWork;
}

int MbtilesReader::StepBounded(sqlite3_stmt* statement) {
    // The count starts afresh for each step, so in a query of many rows every row gets the full
    // allowance.
    workCalls_ = 0;
    sqlite3_progress_handler(db_, kProgressSteps, StopLongWork, this);
    const int result = sqlite3_step(statement);
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    return result;
}

MbtilesReader::MbtilesReader(sqlite3* db) : db_(db) {}

MbtilesReader::~MbtilesReader() {
    // The statement goes before its connection; finalizing null does nothing. Members are
    // destroyed after this body, so `image_` is still there while the connection closes.
    sqlite3_finalize(tileQuery_);
    sqlite3_close_v2(db_);
}

std::unique_ptr<MbtilesReader> MbtilesReader::Open(const std::string& path, std::string& error) {
    // SQLite's own open would wait forever on a FIFO under the tile file's name.
    if (!core::OpensAsRegularFile(path.c_str())) {
        error = path + " is not a readable regular file: " + std::strerror(errno);
        return nullptr;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        error = ErrorOf(db, "open");
        // A failed open can still hand back a connection, which has to be closed; closing null
        // does nothing.
        sqlite3_close_v2(db);
        return nullptr;
    }
    return Prepare(db, error);
}

std::unique_ptr<MbtilesReader> MbtilesReader::OpenImage(const uint8_t* data, size_t size, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        error = ErrorOf(db, "open");
        sqlite3_close_v2(db);
        return nullptr;
    }
    // The image must outlive the connection, which reads it in place.
    auto image = std::make_unique<std::vector<uint8_t>>(data, data + size);
    // An empty vector may have a null data pointer, so one byte is added to give a real buffer.
    // The database size passed on is still 0.
    if (image->empty()) image->push_back(0);
    if (sqlite3_deserialize(db, "main", image->data(), static_cast<sqlite3_int64>(size),
                            static_cast<sqlite3_int64>(image->size()), SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) {
        error = ErrorOf(db, "deserialize");
        sqlite3_close_v2(db);
        return nullptr;
    }
    auto reader = Prepare(db, error);
    // Moving the pointer leaves the bytes where SQLite reads them. If Prepare failed, its reader
    // has already closed the connection while the local image was alive.
    if (reader) reader->image_ = std::move(image);
    return reader;
}

std::unique_ptr<MbtilesReader> MbtilesReader::Prepare(sqlite3* db, std::string& error) {
    // The reader owns `db` from here, so each early return closes it and callers must not.
    std::unique_ptr<MbtilesReader> reader(new MbtilesReader(db));
    if (!Harden(db)) {
        error = ErrorOf(db, "configure");
        return nullptr;
    }
    // length() reads a blob's size without making it, so an oversized one is
    // never loaded.
    if (sqlite3_prepare_v2(db,
                           "SELECT length(tile_data), tile_data FROM tiles "
                           "WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3 LIMIT 1",
                           -1, &reader->tileQuery_, nullptr) != SQLITE_OK) {
        error = ErrorOf(db, "tiles");
        return nullptr;
    }
    reader->ReadMetadata();
    return reader;
}

void MbtilesReader::ReadMetadata() {
    constexpr size_t kMostEntries = 256;
    sqlite3_stmt* query = nullptr;
    // A missing metadata table is no error: the map stays empty and tiles can still be read.
    if (sqlite3_prepare_v2(db_, "SELECT name, value FROM metadata LIMIT 256", -1, &query, nullptr) != SQLITE_OK)
        return;
    while (metadata_.size() < kMostEntries && StepBounded(query) == SQLITE_ROW)
        metadata_[ColumnText(query, 0)] = ColumnText(query, 1);
    sqlite3_finalize(query);
}

std::optional<std::vector<uint8_t>> MbtilesReader::ReadTile(int z, int x, int y) {
    if (z < 0 || z > kDeepestZoom || x < 0 || y < 0 || x >= (1 << z) || y >= (1 << z)) return std::nullopt;
    // At zoom 3 there are 8 rows, so y = 0 at the top becomes row 7.
    const int row = (1 << z) - 1 - y;  // TMS rows count from the bottom
    // SQLite refuses to bind values to a statement that is still in the middle of a run.
    sqlite3_reset(tileQuery_);
    sqlite3_bind_int(tileQuery_, 1, z);
    sqlite3_bind_int(tileQuery_, 2, x);
    sqlite3_bind_int(tileQuery_, 3, row);
    std::optional<std::vector<uint8_t>> tile;
    if (StepBounded(tileQuery_) == SQLITE_ROW && sqlite3_column_type(tileQuery_, 1) == SQLITE_BLOB) {
        const sqlite3_int64 length = sqlite3_column_int64(tileQuery_, 0);
        if (length > 0 && length <= static_cast<sqlite3_int64>(kLargestTileBytes)) {
            const void* bytes = sqlite3_column_blob(tileQuery_, 1);
            const int size = sqlite3_column_bytes(tileQuery_, 1);
            if (bytes && size == length) {
                // The bytes are copied because SQLite's pointer dies with the reset below.
                const auto* first = static_cast<const uint8_t*>(bytes);
                tile.emplace(first, first + size);
            }
        }
    }
    // Ends the read now, so no lock on the file is held between look-ups.
    sqlite3_reset(tileQuery_);
    return tile;
}

}  // namespace marrowin
