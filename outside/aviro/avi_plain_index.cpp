/*
 * Builds a key-frame index by turning the "idx1" entries into sorted file offsets, then walking
 * the movie lists and deciding for each video chunk whether it is a key frame. One running ordinal
 * spans the lists and gives both the frame times and the final count. AviPlainIsKeyChunk searches
 * the keys left in the context, so its answers depend on AviIndexPlainFile having run.
 */
#include "outside/aviro/avi_plain_index.h"

#include <algorithm>

#include "outside/aviro/avi_chunk_walk.h"
#include "outside/aviro/avi_context.h"
#include "outside/aviro/avi_movie_damage.h"

namespace {

constexpr size_t kPlainProbeBytes = 256;
constexpr uint8_t kNalIdr = 5;
constexpr uint8_t kNalSequenceParameters = 7;

bool IsPlainVideoChunk(const AviContext& context, uint32_t id) {
    const uint32_t suffix = aviro::ChunkSuffix(id);
    return aviro::ChunkStream(id) == context.videoStreamIndex &&
           (suffix == aviro::Suffix("db") || suffix == aviro::Suffix("dc"));
}

// "idx1" offsets count from the "movi" type or from the file's start; the
// first entry tells which.
void ResolvePlainIndex(AviContext& context) {
    if (context.plainIndex.empty()) return;
    // Needs at least one movie list. With movie data beginning at 2048 the base is 2044, so a
    // first entry with offset 4 is relative if the chunk header at 2048 carries its id.
    const uint64_t base = context.movies.front().begin - 4;
    aviro::ChunkHeader header;
    const AviChunkEntry& first = context.plainIndex.front();
    const bool relative = aviro::ReadChunkHeader(context.fd, base + first.offset, header) && header.id == first.id;
    std::vector<AviChunkEntry> video;
    for (const AviChunkEntry& entry : context.plainIndex) {
        if (!IsPlainVideoChunk(context, entry.id)) continue;
        const uint64_t absolute = (relative ? base : 0) + entry.offset;
        // Entries hold 32-bit offsets; one beyond that is dropped, and its chunk is probed by
        // content instead.
        if (absolute > UINT32_MAX) continue;
        video.push_back({entry.id, entry.flags, static_cast<uint32_t>(absolute), entry.size});
    }
    // AviIndexPlainFile looks entries up by binary search on the offset.
    std::sort(video.begin(), video.end(),
              [](const AviChunkEntry& a, const AviChunkEntry& b) { return a.offset < b.offset; });
    context.plainIndex = std::move(video);
}

}  // namespace

uint64_t AviPlainFrameTime(const AviContext& context, uint64_t ordinal) {
    if (context.rate == 0) return 0;
    // Worked out from the ordinal each time, so rounding does not add up: at rate 30000 and scale
    // 1001, frame 0 gets 33366 and frame 2 gets 100100.
    return (ordinal + 1) * 1000000ull * context.scale / context.rate;
}

bool AviStartsKeyPicture(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + 3 < size; ++at) {
        if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1) continue;
        // The low five bits are the H.264 unit type: 0x65 gives 5, 0x41 gives 1.
        const uint8_t type = data[at + 3] & 0x1F;
        if (type == kNalIdr || type == kNalSequenceParameters) return true;
        if (type >= 1 && type <= 4) return false;  // a slice of another picture
    }
    return false;
}

bool AviPlainIsKeyChunk(const AviContext& context, uint64_t offset) {
    const auto found = std::lower_bound(context.keys.begin(), context.keys.end(), offset,
                                        [](const AviKeyEntry& key, uint64_t at) { return key.offset < at; });
    return found != context.keys.end() && found->offset == offset;
}

void AviIndexPlainFile(AviContext& context) {
    ResolvePlainIndex(context);
    context.keys.clear();
    uint64_t ordinal = 0;
    uint8_t probe[kPlainProbeBytes];
    for (const AviMovieRange& range : context.movies) {
        AviWalkMovieChunks(context, context.fd, range.begin, std::min(range.end, context.fileSize),
                           [&](const aviro::ChunkHeader& header, uint64_t at) {
            if (!IsPlainVideoChunk(context, header.id)) return true;
            bool key = false;
            const auto indexed = std::lower_bound(
                context.plainIndex.begin(), context.plainIndex.end(), at,
                [](const AviChunkEntry& entry, uint64_t offset) { return entry.offset < offset; });
            if (indexed != context.plainIndex.end() && indexed->offset == at) {
                key = (indexed->flags & aviro::kEntryKeyFlag) != 0;
            } else {
                // The data starts behind the 8-byte chunk header; a short read just leaves fewer
                // bytes to scan.
                const size_t count =
                    aviro::ReadAt(context.fd, at + 8, probe, std::min<size_t>(header.size, sizeof probe));
                key = AviStartsKeyPicture(probe, count);
            }
            if (key) context.keys.push_back({at, header.size, AviPlainFrameTime(context, ordinal), ordinal});
            // Non-key pictures count too, or later key frames would get too early a time.
            ++ordinal;
            return true;
        },
        // A damaged video chunk still holds its picture's time slot.
        [&](const aviro::ChunkHeader& header) { ordinal += IsPlainVideoChunk(context, header.id) ? 1 : 0; });
    }
    context.videoFrames = ordinal;
}
