// The walk over a run of chunks: 8-byte headers, data padded to even
// lengths, "LIST" chunks stepped into. Every step advances, and a chunk that
// would pass the end of the run ends the walk (a file cut inside a chunk),
// as does a zero header: recorders preallocate their files, and stepping
// over a zero-filled tail 8 bytes at a time would take minutes.
#pragma once

#include <cstdint>

#include "outside/aviro/avi_file_io.h"
#include "outside/aviro/avi_layout.h"

namespace aviro {

struct ChunkHeader {
    uint32_t id = 0;
    uint32_t size = 0;
};

// False when the 8 bytes at `offset` cannot be read.
inline bool ReadChunkHeader(int fd, uint64_t offset, ChunkHeader& header) {
    uint8_t bytes[8];
    if (ReadAt(fd, offset, bytes, sizeof bytes) != sizeof bytes) return false;
    header.id = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    header.size = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<uint32_t>(bytes[7]) << 24;
    return true;
}

// No chunk has id 0 and size 0: it is the start of a zero-filled tail.
inline bool IsZeroChunk(const ChunkHeader& header) { return header.id == 0 && header.size == 0; }

// Calls visit(header, offset of the header) for every chunk of [begin, end)
// that lies whole inside it; visit returns false to stop. Returns the offset
// where the walk ended.
template <class Visit>
uint64_t WalkChunks(int fd, uint64_t begin, uint64_t end, Visit&& visit) {
    uint64_t at = begin;
    ChunkHeader header;
    while (at + 8 <= end && ReadChunkHeader(fd, at, header) && !IsZeroChunk(header)) {
        if (header.id == kList) {
            if (at + 12 > end) break;
            at += 12;
            continue;
        }
        if (at + 8 + header.size > end) break;
        if (!visit(header, at)) break;
        at += 8 + EvenSize(header.size);
    }
    return at;
}

}  // namespace aviro
