// Reading on past a damaged chunk head in the movie data: a head whose id
// is no chunk's (picture bytes where a head must be) or whose data would run
// past the movie list is passed over by looking for the next head a movie
// chunk of the file can have, as other readers do; every chunk after it is
// read. A file cut inside a chunk has no such head after it and ends there.
#pragma once

#include <cstdint>

#include "outside/aviro/avi_chunk_walk.h"

struct AviContext;

// True when the head at `at` cannot start a chunk of data ending by `end`.
bool AviImpossibleChunk(const aviro::ChunkHeader& header, uint64_t at, uint64_t end);
// The first offset after the damaged head at `damagedAt` and before `end`
// holding the head of a movie chunk of the file whose data ends by `end`;
// `end` when there is none. The first damage of a file is logged with its
// offset.
uint64_t AviChunkAfterDamage(AviContext& context, uint64_t damagedAt, uint64_t end);

// WalkChunks over movie data [begin, end), reading on past damaged heads;
// damaged(header) for each.
template <class Visit, class Damaged>
uint64_t AviWalkMovieChunks(AviContext& context, int fd, uint64_t begin, uint64_t end, Visit&& visit,
                            Damaged&& damaged) {
    uint64_t at = begin;
    aviro::ChunkHeader header;
    while (at + 8 <= end && aviro::ReadChunkHeader(fd, at, header) && !aviro::IsZeroChunk(header)) {
        if (header.id == aviro::kList) {
            if (at + 12 > end) break;
            at += 12;
            continue;
        }
        if (AviImpossibleChunk(header, at, end)) {
            damaged(header);
            at = AviChunkAfterDamage(context, at, end);
            continue;
        }
        if (!visit(header, at)) break;
        at += 8 + aviro::EvenSize(header.size);
    }
    return at;
}

template <class Visit>
uint64_t AviWalkMovieChunks(AviContext& context, int fd, uint64_t begin, uint64_t end, Visit&& visit) {
    return AviWalkMovieChunks(context, fd, begin, end, visit, [](const aviro::ChunkHeader&) {});
}
