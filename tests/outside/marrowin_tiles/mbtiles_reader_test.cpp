// The MBTiles reader: tiles found by their top-down row, metadata, and the
// damaged or hostile files that must give missing tiles without a crash, a
// hang or a change to the file.
#include <gtest/gtest.h>

#include <string>

#include "outside/marrowin/mbtiles/mbtiles_reader.h"
#include "tests/fixtures/mbtiles/mbtiles_writer.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

using marrowin::MbtilesReader;
using mbtilesfixture::MbtilesWriter;
using mbtilesfixture::SolidPng;
using mbtilesfixture::TileColour;

// Each test picks names of its own, so no test reads another's file. The name "missing" must stay
// unwritten, since a test relies on that file not existing.
std::string TilesPath(const std::string& name) { return testsupport::HomeRoot() + "/" + name + ".mbtiles"; }

TEST(MbtilesReaderTest, ATileIsFoundByItsTopDownRowAndItsMetadataIsRead) {
    const std::string path = TilesPath("sound");
    {
        // The inner scope destroys the writer before the reader opens the file.
        MbtilesWriter writer(path);
        writer.AddMetadata("name", "test set");
        writer.AddMetadata("maxzoom", "16");
        writer.AddColourTile(3, 6, 3);
        // MBTiles counts rows from the bottom, so top-down row 28535 at zoom 16 is stored as 65535
        // - 28535 = 37000.
        writer.AddColourTile(16, 53510, 28535);
    }
    std::string error;
    auto reader = MbtilesReader::Open(path, error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->Metadata().at("name"), "test set");
    EXPECT_EQ(reader->Metadata().at("maxzoom"), "16");
    EXPECT_EQ(reader->ReadTile(3, 6, 3), SolidPng(256, TileColour(3, 6, 3)));
    EXPECT_EQ(reader->ReadTile(16, 53510, 28535), SolidPng(256, TileColour(16, 53510, 28535)));
    // The stored TMS row of (3, 6, 3) is 4: asking for row 4 top-down finds nothing.
    EXPECT_FALSE(reader->ReadTile(3, 6, 4));
    // At zoom 3 columns and rows run from 0 to 7, so 8 is the first one outside. Negative values
    // and zoom 31 have to be turned away as well.
    for (auto [z, x, y] : {std::tuple{3, 8, 0}, {3, 0, 8}, {-1, 0, 0}, {31, 0, 0}, {3, -1, 0}})
        EXPECT_FALSE(reader->ReadTile(z, x, y)) << z << '/' << x << '/' << y;

    const std::string bytes = testsupport::ReadFile(path);
    // The same file opened from memory has to give the same tile. The bytes are declared before
    // the reader and so outlive it.
    auto fromImage = MbtilesReader::OpenImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
    ASSERT_TRUE(fromImage) << error;
    EXPECT_EQ(fromImage->ReadTile(3, 6, 3), SolidPng(256, TileColour(3, 6, 3)));
}

TEST(MbtilesReaderTest, FilesThatAreNoTileSetAreRefused) {
    std::string error;
    EXPECT_FALSE(MbtilesReader::Open(TilesPath("missing"), error));
    EXPECT_FALSE(error.empty());

    const std::string text = TilesPath("text");
    testsupport::WriteFile(text, std::string(4096, 'x'));
    EXPECT_FALSE(MbtilesReader::Open(text, error));

    const std::string noTiles = TilesPath("no_tiles");
    MbtilesWriter(noTiles).Execute("DROP TABLE tiles");
    // Cleared so that the text looked for next comes from this call and not from the refusals
    // above.
    error.clear();
    EXPECT_FALSE(MbtilesReader::Open(noTiles, error));
    EXPECT_NE(error.find("tiles"), std::string::npos) << error;

    EXPECT_FALSE(MbtilesReader::OpenImage(nullptr, 0, error));
}

TEST(MbtilesReaderTest, HostileTilesAreMissingAndTheFileStaysAsItWas) {
    const std::string path = TilesPath("hostile");
    {
        MbtilesWriter writer(path);
        writer.AddTile(5, 1, 1, std::vector<uint8_t>(2 << 20, 7));                 // over 1 MiB
        writer.AddTile(5, 2, 2, std::vector<uint8_t>(MbtilesReader::kLargestTileBytes, 7));  // just fits
        // Written as plain SQL, so the row is flipped by hand: 31 - 28 = 3, the row asked for
        // below. The value is text where a blob belongs.
        writer.Execute("INSERT INTO tiles VALUES (5, 3, 28, 'text, no blob')");
    }
    const std::string before = testsupport::ReadFile(path);
    std::string error;
    auto reader = MbtilesReader::Open(path, error);
    // Bad tiles do not spoil the file: it opens, and each tile is judged when it is read. The
    // limit itself is allowed, while 2 << 20 bytes, twice 1 MiB, is over it.
    ASSERT_TRUE(reader) << error;
    EXPECT_FALSE(reader->ReadTile(5, 1, 1));
    ASSERT_TRUE(reader->ReadTile(5, 2, 2));
    EXPECT_EQ(reader->ReadTile(5, 2, 2)->size(), MbtilesReader::kLargestTileBytes);
    EXPECT_FALSE(reader->ReadTile(5, 3, 3));
    // The reader is closed before the comparison, so a change made while closing would be caught
    // too.
    reader.reset();
    EXPECT_EQ(testsupport::ReadFile(path), before);
}

TEST(MbtilesReaderTest, ATilesViewCannotMakeAHugeBlobOrRunForever) {
    // Both views claim stored row 7 at zoom 3, which is top-down row 0, so ReadTile(3, 0, 0) does
    // reach them. The first offers a blob of 2000000000 bytes. In the second, i counts up from 1
    // and is never below 0, so the query searches on without finding a row.
    const struct {
        const char* name;
        const char* view;
    } cases[] = {
        {"zeroblob", "CREATE VIEW tiles AS SELECT 3 AS zoom_level, 0 AS tile_column, 7 AS tile_row, "
                     "zeroblob(2000000000) AS tile_data"},
        {"endless", "CREATE VIEW tiles AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                    "SELECT 3 AS zoom_level, 0 AS tile_column, 7 AS tile_row, x'00' AS tile_data "
                    "FROM n WHERE i < 0"},
    };
    for (const auto& c : cases) {
        const std::string path = TilesPath(c.name);
        {
            MbtilesWriter writer(path);
            writer.Execute("DROP TABLE tiles");
            writer.Execute(c.view);
        }
        const std::string before = testsupport::ReadFile(path);
        std::string error;
        auto reader = MbtilesReader::Open(path, error);
        // Refusing the file and opening it without giving the tile are both accepted. The test
        // sets no time limit, so a reader that let the endless query run would hang here.
        if (reader) {
            EXPECT_FALSE(reader->ReadTile(3, 0, 0)) << c.name;
        }
        reader.reset();
        EXPECT_EQ(testsupport::ReadFile(path), before) << c.name;
    }
}

}  // namespace
