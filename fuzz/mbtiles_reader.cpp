// The MBTiles reader on arbitrary database images: opening, the metadata and
// tile look-ups must never crash, hang or hand back an oversized tile.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outside/marrowin/mbtiles/mbtiles_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto reader = marrowin::MbtilesReader::OpenImage(data, size, error);
    if (!reader) return 0;
    size_t metadataBytes = 0;
    for (const auto& [name, value] : reader->Metadata()) metadataBytes += name.size() + value.size();
    (void)metadataBytes;
    for (int z = 0; z <= 3; ++z)
        for (int x = 0; x < (1 << z); ++x)
            for (int y = 0; y < (1 << z); ++y)
                if (auto tile = reader->ReadTile(z, x, y); tile && tile->size() > reader->kLargestTileBytes)
                    std::abort();
    return 0;
}
