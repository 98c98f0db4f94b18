#include "outside/aviro/avi_movie_damage.h"

#include <algorithm>
#include <vector>

#include "foundation/helpers/log.h"
#include "outside/aviro/avi_context.h"

namespace {

constexpr size_t kScanBlock = 65536;

// Every id a writer puts down is four letters, digits or spaces.
bool LooksLikeChunkId(uint32_t id) {
    for (int shift = 0; shift < 32; shift += 8) {
        const uint8_t c = static_cast<uint8_t>(id >> shift);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !aviro::IsDigit(c) && c != ' ') return false;
    }
    return true;
}

// The ids a movie chunk of the file can have, the ones reading goes on at.
bool MovieChunkId(const AviContext& context, uint32_t id) {
    const int stream = aviro::ChunkStream(id);
    const uint32_t suffix = aviro::ChunkSuffix(id);
    if (id == aviro::kList || (stream >= 0 && suffix == aviro::Suffix("wb"))) return true;
    if (context.variant == 0)
        return stream == context.videoStreamIndex && (suffix == aviro::Suffix("db") || suffix == aviro::Suffix("dc"));
    return id == context.videoChunkId || id == aviro::kInfoChunk || id == aviro::kTimeChunk ||
           id == aviro::kKeyTimeChunk || id == aviro::kAlarmChunk || id == aviro::kExtHeaderChunk;
}

uint32_t Word(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// A head at `at` reading goes on at: a movie chunk's id, its data within
// `end`, and what follows it a chunk head too (or the end, or a zero tail),
// so that index entries, which hold chunk ids, are not taken for chunks.
bool ChunkHeadAt(const AviContext& context, uint64_t at, uint32_t id, uint32_t size, uint64_t end) {
    if (!MovieChunkId(context, id) || at + 8 + size > end) return false;
    const uint64_t next = at + 8 + aviro::EvenSize(size);
    if (next + 8 > end) return true;
    aviro::ChunkHeader header;
    if (!aviro::ReadChunkHeader(context.fd, next, header)) return false;
    return aviro::IsZeroChunk(header) || !AviImpossibleChunk(header, next, end);
}

}  // namespace

bool AviImpossibleChunk(const aviro::ChunkHeader& header, uint64_t at, uint64_t end) {
    return !LooksLikeChunkId(header.id) || at + 8 + header.size > end;
}

uint64_t AviChunkAfterDamage(AviContext& context, uint64_t damagedAt, uint64_t end) {
    std::vector<uint8_t> block(kScanBlock);
    for (uint64_t from = damagedAt + 1; from + 8 <= end;) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(kScanBlock, end - from));
        if (aviro::ReadAt(context.fd, from, block.data(), count) != count) return end;
        for (size_t p = 0; p + 8 <= count; ++p) {
            const uint64_t at = from + p;
            if (!ChunkHeadAt(context, at, Word(&block[p]), Word(&block[p + 4]), end)) continue;
            if (!context.damageLogged)
                CLog::Write(CLog::GetInstance(), 2, "%s: a damaged chunk head at byte %llu; read on at byte %llu",
                            context.name.c_str(), static_cast<unsigned long long>(damagedAt),
                            static_cast<unsigned long long>(at));
            context.damageLogged = true;
            return at;
        }
        if (count < kScanBlock) break;
        from += count - 7;  // a head across the block's end is found in the next
    }
    return end;
}
