#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "foundation/helpers/log.h"
#include "outside/aviro/avi_chunk_walk.h"
#include "outside/aviro/avi_context.h"
#include "outside/aviro/avi_error.h"
#include "outside/aviro/avi_file_io.h"
#include "outside/aviro/avi_movie_damage.h"
#include "outside/aviro/avi_plain_index.h"
#include "platform/core/byte_reader.h"
#include "platform/core/regular_file.h"

using namespace aviro;  // this file only

namespace {

constexpr size_t kOpenStreamHeaderSize = 56;
constexpr size_t kOpenBitmapHeaderSize = 40;
constexpr size_t kOpenWaveFormatSize = 20;
// A wave format's extra bytes beyond this are not kept.
constexpr size_t kOpenMaxWaveFormatSize = 1024;
constexpr uint64_t kOpenMicroseconds = 1000000;

enum class OpenLastStream { None, Video, Audio, Other };

struct OpenHeaderWalk {
    int streamsSeen = 0;
    bool videoSeen = false;
    OpenLastStream last = OpenLastStream::None;
};

std::vector<uint8_t> ReadContextBytes(const AviContext& context, uint64_t offset, size_t count) {
    std::vector<uint8_t> bytes(count);
    bytes.resize(ReadAt(context.fd, offset, bytes.data(), count));
    return bytes;
}

bool ParseStreamHeader(AviContext& context, OpenHeaderWalk& walk, uint64_t at, uint32_t size) {
    const std::vector<uint8_t> bytes = ReadContextBytes(context, at + 8, std::min<size_t>(size, kOpenStreamHeaderSize));
    core::ByteReader reader(bytes.data(), bytes.size());
    uint32_t type = 0, handler = 0, scale = 0, rate = 0, length = 0;
    const bool whole = reader.ReadU32(type) && reader.ReadU32(handler) && reader.Skip(12) && reader.ReadU32(scale) &&
                       reader.ReadU32(rate) && reader.Skip(4) && reader.ReadU32(length);
    if (whole && type == kVids && !walk.videoSeen) {
        walk.videoSeen = true;
        walk.last = OpenLastStream::Video;
        context.codec = handler;
        context.scale = scale;
        context.rate = rate;
        if (scale != 0) context.frameRate = static_cast<double>(rate) / scale;
        context.videoFrames = length;
        context.videoStreamIndex = walk.streamsSeen;
    } else if (whole && type == kAuds) {
        if (context.audio.size() == kMaxAudioTracks) {
            CLog::Write(CLog::GetInstance(), 2, "error - only %d audio tracks supported",
                        static_cast<int>(kMaxAudioTracks));
            AVIRO_FAIL(kAviErrUnknown);
            return false;
        }
        AviAudioTrack track;
        track.streamIndex = walk.streamsSeen;
        context.audio.push_back(track);
        walk.last = OpenLastStream::Audio;
    } else {
        walk.last = OpenLastStream::Other;
    }
    ++walk.streamsSeen;
    return true;
}

void ParseStreamFormat(AviContext& context, const OpenHeaderWalk& walk, uint64_t at, uint32_t size) {
    if (walk.last == OpenLastStream::Video && !context.hasVideoFormat) {
        context.bitmapHeader = ReadContextBytes(context, at + 8, std::min<size_t>(size, kOpenBitmapHeaderSize));
        core::ByteReader reader(context.bitmapHeader.data(), context.bitmapHeader.size());
        uint32_t width = 0, height = 0, compression = 0;
        if (reader.Skip(4) && reader.ReadU32(width) && reader.ReadU32(height) && reader.Skip(4) &&
            reader.ReadU32(compression)) {
            context.width = width;
            context.height = height;
            context.hasVideoFormat = true;
        }
    } else if (walk.last == OpenLastStream::Audio && !context.audio.empty()) {
        AviAudioTrack& track = context.audio.back();
        track.waveFormat = ReadContextBytes(context, at + 8, std::min<size_t>(size, kOpenMaxWaveFormatSize));
        core::ByteReader reader(track.waveFormat.data(), std::min(track.waveFormat.size(), kOpenWaveFormatSize));
        uint16_t tag = 0, channels = 0, align = 0, bits = 0;
        uint32_t sampleRate = 0, bytesPerSecond = 0;
        if (reader.ReadU16(tag) && reader.ReadU16(channels) && reader.ReadU32(sampleRate) &&
            reader.ReadU32(bytesPerSecond) && reader.ReadU16(align) && reader.ReadU16(bits)) {
            track.formatTag = tag;
            track.channels = channels;
            track.sampleRate = sampleRate;
            track.bits = bits;
            track.bitRate = (bytesPerSecond & 0x1FFFFFFF) / 125;
        }
    }
}

// The stream lists of [begin, end).
bool WalkHeaderList(AviContext& context, uint64_t begin, uint64_t end) {
    OpenHeaderWalk walk;
    bool failed = false;
    WalkChunks(context.fd, begin, end, [&](const ChunkHeader& header, uint64_t at) {
        if (header.id == kStrh && !ParseStreamHeader(context, walk, at, header.size)) {
            failed = true;
            return false;
        }
        if (header.id == kStrf) ParseStreamFormat(context, walk, at, header.size);
        return true;
    });
    if (failed) return false;
    if (!walk.videoSeen || !context.hasVideoFormat) {
        AVIRO_FAIL(kAviErrNoVideo);
        return false;
    }
    return true;
}

// False, with `out` empty, for an index cut by the end of the file.
template <class Entry>
bool LoadEntries(AviContext& context, uint64_t at, uint32_t size, std::vector<Entry>& out) {
    out.clear();
    // Never allocated beyond what the file holds.
    if (at + 8 + size > context.fileSize) return false;
    const std::vector<uint8_t> bytes = ReadContextBytes(context, at + 8, size - size % kEntrySize);
    core::ByteReader reader(bytes.data(), bytes.size());
    out.reserve(bytes.size() / kEntrySize);
    uint32_t a = 0, b = 0;
    uint64_t c = 0;
    while (reader.ReadU32(a) && reader.ReadU32(b) && reader.ReadU64(c)) {
        Entry entry;
        if constexpr (std::is_same_v<Entry, AviKeyEntry>) {
            entry.offset = a;
            entry.size = b;
            entry.time = c;
        } else {
            entry.offset = static_cast<uint32_t>(c);
            entry.size = static_cast<uint32_t>(c >> 32);
        }
        out.push_back(entry);
    }
    return true;
}

bool LoadChunkIndex(AviContext& context, uint64_t at, uint32_t size) {
    if (at + 8 + size > context.fileSize) return true;  // a damaged "idx1" is not needed
    const std::vector<uint8_t> bytes = ReadContextBytes(context, at + 8, size - size % kEntrySize);
    core::ByteReader reader(bytes.data(), bytes.size());
    AviChunkEntry entry;
    while (reader.ReadU32(entry.id) && reader.ReadU32(entry.flags) && reader.ReadU32(entry.offset) &&
           reader.ReadU32(entry.size))
        context.plainIndex.push_back(entry);
    return true;
}

struct OpenTopLevel {
    bool hasHeaderList = false;
    uint64_t headerBegin = 0;
    uint64_t headerEnd = 0;
    // A finished file's key and alarm indexes were found whole.
    bool keyIndexWhole = false;
    bool alarmIndexWhole = false;
};

bool WalkOpenTopLevel(AviContext& context, OpenTopLevel& top) {
    uint64_t at = 12;
    ChunkHeader header;
    while (at + 8 <= context.fileSize && ReadChunkHeader(context.fd, at, header) && !IsZeroChunk(header)) {
        const uint64_t end = std::min(at + 8 + EvenSize(header.size), context.fileSize);
        if (header.id == kList || header.id == kRiff) {
            uint8_t type[4];
            if (ReadAt(context.fd, at + 8, type, 4) != 4) {
                AVIRO_FAIL(kAviErrRead);
                return false;
            }
            const uint32_t listType = FourCC(reinterpret_cast<const char*>(type));
            if (header.id == kRiff && listType == kAvix) {
                at += 12;  // a further part of a plain file
                continue;
            }
            if (listType == kHdrl && !top.hasHeaderList) {
                top.hasHeaderList = true;
                top.headerBegin = at + 12;
                top.headerEnd = end;
            } else if (listType == kMovi) {
                context.movies.push_back({at + 12, end});
                if (context.variant == 1) return true;
            }
        } else if (header.id == kKidx && context.variant > 1) {
            top.keyIndexWhole = LoadEntries(context, at, header.size, context.keys);
        } else if (header.id == kAidx && context.variant > 1) {
            top.alarmIndexWhole = LoadEntries(context, at, header.size, context.alarms);
        } else if (header.id == kIdx1 && context.variant == 0) {
            LoadChunkIndex(context, at, header.size);
        }
        at += 8 + EvenSize(header.size);
    }
    return true;
}

// Whether a finished file's key index can be followed: whole, and its first
// and last entries name video chunks that the file holds. A file cut
// anywhere behind its header, or zeroed behind a cut, fails this.
bool KeyIndexUsable(const AviContext& context, const OpenTopLevel& top) {
    if (!top.keyIndexWhole || !top.alarmIndexWhole || context.keys.empty()) return false;
    for (const AviKeyEntry* key : {&context.keys.front(), &context.keys.back()}) {
        ChunkHeader header;
        if (key->offset < context.movies.front().begin || key->offset + 8 + key->size > context.fileSize ||
            !ReadChunkHeader(context.fd, key->offset, header) || header.id != kVideoChunk || header.size != key->size)
            return false;
    }
    return true;
}

int OpenVariantOfTag(uint32_t tag) {
    if (tag == kQel1) return 1;
    if (tag == kQel2) return 2;
    if (tag == kQel3) return 3;
    return 0;
}

}  // namespace

size_t AviReadFully(void* buffer, size_t count, int fd, uint64_t offset) {
    const size_t done = ReadAt(fd, offset, buffer, count);
    if (done < count)
        CLog::Write(CLog::GetInstance(), 2, " Read Error %s  : %zu ", errno != 0 ? strerror(errno) : "end of file",
                    done);
    return done;
}

AviContext* AviOpenReadFd(int fd, const AviOpenOptions& options) {
    auto* context = new (std::nothrow) AviContext;
    if (context == nullptr) {
        AVIRO_FAIL(kAviErrNoMemory);
        return nullptr;
    }
    context->fd = fd;
    if (AviParseHeaders(context, options) != 0) {
        delete context;
        return nullptr;
    }
    context->currentAudio = 0;
    return context;
}

AviContext* AviOpenRead(const char* name, const AviOpenOptions& options) {
    if (name == nullptr) {
        AVIRO_FAIL(kAviErrOpen);
        return nullptr;
    }
    const int fd = core::OpenRegularFile(name);
    if (fd < 0) {
        AVIRO_FAIL(kAviErrOpen);
        return nullptr;
    }
    AviContext* context = AviOpenReadFd(fd, options);
    if (context == nullptr) {
        close(fd);
        return nullptr;
    }
    context->ownsFd = true;
    context->name = name;
    return context;
}

int AviParseHeaders(AviContext* context, const AviOpenOptions& options) {
    context->fileSize = FileSize(context->fd);
    uint8_t head[kStreamListsAt];
    const size_t got = ReadAt(context->fd, 0, head, sizeof head);
    if (got < 12) {
        AVIRO_FAIL(kAviErrRead);
        return -1;
    }
    core::ByteReader reader(head, got);
    uint32_t riff = 0, riffSize = 0, aviType = 0, tag = 0, blockLength = 0;
    reader.ReadU32(riff);
    reader.ReadU32(riffSize);
    reader.ReadU32(aviType);
    if (riff != kRiff || aviType != kAviType) {
        AVIRO_FAIL(kAviErrNotAvi);
        return -1;
    }
    const bool qelHead = reader.Seek(kTagAt) && reader.ReadU32(tag) && reader.ReadU32(blockLength) &&
                         reader.ReadBytes(context->headerBlock, kBlockSize);
    context->variant = qelHead ? OpenVariantOfTag(tag) : 0;
    if (context->variant == 0) {
        memset(context->headerBlock, 0, kBlockSize);
        if (!options.allowPlain) {
            AVIRO_FAIL(kAviErrNotAvi);
            return -1;
        }
    } else {
        context->variantCode = static_cast<uint32_t>(3 - context->variant);
        // A length beyond the block is cut at it.
        context->blockLength = std::min<uint32_t>(blockLength, kBlockSize);
    }

    OpenTopLevel top;
    if (!WalkOpenTopLevel(*context, top)) return -1;
    if (!top.hasHeaderList) {
        AVIRO_FAIL(kAviErrNoHeaderList);
        return -1;
    }
    if (context->movies.empty()) {
        AVIRO_FAIL(kAviErrNoMovieList);
        return -1;
    }
    // The recorders' header lists are read at their fixed places: the walk
    // from the main header could land inside the header block.
    const uint64_t streamsBegin = context->variant != 0 ? kStreamListsAt : top.headerBegin;
    const uint64_t streamsEnd =
        context->variant != 0 ? std::min(top.headerEnd, context->movies.front().begin) : top.headerEnd;
    if (!WalkHeaderList(*context, streamsBegin, streamsEnd)) return -1;
    context->videoChunkId = StreamChunkId(context->videoStreamIndex, "db");
    for (size_t track = 0; track < context->audio.size(); ++track)
        context->audio[track].chunkId = StreamChunkId(static_cast<int>(track + 1), "wb");

    context->position = context->movies.front().begin;
    if (!options.withIndex) return 0;
    // An unfinished file has no key index yet; a finished one may have lost
    // it, or part of it, with the end of the file: both are read by scanning.
    const bool scan = context->variant == 1 || (context->variant > 1 && !KeyIndexUsable(*context, top));
    if (context->variant > 1 && scan)
        CLog::Write(CLog::GetInstance(), 2, "%s", "key index missing or cut: the frames are scanned");
    if (scan && AviBuildIndex(context, 3) != 0) return -1;
    if (context->variant == 0) AviIndexPlainFile(*context);
    if (!context->keys.empty()) {
        const uint64_t first = context->keys.front().time, last = context->keys.back().time;
        context->durationSeconds = last > first ? static_cast<uint32_t>((last - first) / kOpenMicroseconds) : 0;
    }
    context->position = context->movies.front().begin;
    CLog::Write(CLog::GetInstance(), 3, "movi start offset %llx  ",
                static_cast<unsigned long long>(context->position));
    return 0;
}

int AviBuildIndex(AviContext* context, int mode) {
    if (context == nullptr || mode != 3 || context->movies.empty()) {
        AVIRO_FAIL(kAviErrNeedsIndex);
        return -1;
    }
    context->videoFrames = 0;
    context->keys.clear();
    context->alarms.clear();
    context->tail.clear();
    context->totalEntries = 0;
    uint8_t table[kMaxPieces * 4];
    if (ReadAt(context->fd, kPieceTableAt, table, sizeof table) != sizeof table) {
        AVIRO_FAIL(kAviErrRead);
        return -1;
    }
    core::ByteReader tableReader(table, sizeof table);
    uint64_t scanFrom = context->movies.front().begin;
    std::vector<uint8_t> piece;
    for (size_t slot = 0; slot < kMaxPieces; ++slot) {
        uint32_t offset = 0;
        tableReader.ReadU32(offset);
        if (offset == 0) break;
        // A piece the file no longer holds whole (cut, or never written
        // out): the frames from the last whole piece on are scanned.
        ChunkHeader header;
        if (!ReadChunkHeader(context->fd, offset, header) ||
            header.size > kPieceEntries * kEntrySize || offset + 8ull + header.size > context->fileSize)
            break;
        piece.resize(header.size);
        if (ReadAt(context->fd, offset + 8ull, piece.data(), piece.size()) != piece.size()) break;
        context->pieces[slot] = offset;
        core::ByteReader entries(piece.data(), piece.size() - piece.size() % kEntrySize);
        uint32_t a = 0, b = 0, c = 0, d = 0;
        while (entries.ReadU32(a) && entries.ReadU32(b) && entries.ReadU32(c) && entries.ReadU32(d)) {
            ++context->totalEntries;
            if (a == kVideoChunk) {
                ++context->videoFrames;
            } else if (ChunkSuffix(a) == Suffix("wb")) {
                continue;
            } else if (a == kAlarmChunk) {
                context->alarms.push_back({c, d});
            } else {
                context->keys.push_back({a, b, c | static_cast<uint64_t>(d) << 32, 0});
            }
        }
        scanFrom = std::max<uint64_t>(scanFrom, offset + 8ull + EvenSize(header.size));
    }

    // The chunks written after the last piece. Kept in memory only: the file
    // being read is never written.
    uint64_t videoOffset = 0;
    uint32_t videoSize = 0;
    bool videoPending = false;
    AviWalkMovieChunks(*context, context->fd, scanFrom, context->fileSize, [&](const ChunkHeader& header, uint64_t at) {
        const uint32_t offset = static_cast<uint32_t>(at);
        if (header.id == kVideoChunk) {
            ++context->videoFrames;
            videoOffset = at;
            videoSize = header.size;
            videoPending = true;
        } else if (ChunkSuffix(header.id) == Suffix("wb") && ChunkStream(header.id) >= 0) {
            context->tail.push_back({header.id, 0, offset, header.size});
        } else if ((header.id == kKeyTimeChunk || header.id == kTimeChunk) && videoPending &&
                   header.size >= kTimeChunkSize) {
            const bool key = header.id == kKeyTimeChunk;
            context->tail.push_back({kVideoChunk, key ? kEntryKeyFlag : 0, static_cast<uint32_t>(videoOffset),
                                     videoSize});
            if (key) {
                uint8_t bytes[8];
                if (ReadAt(context->fd, at + 8, bytes, 8) != 8) return false;
                core::ByteReader time(bytes, 8);
                uint64_t us = 0;
                time.ReadU64(us);
                context->keys.push_back({videoOffset, videoSize, us, 0});
            }
            videoPending = false;
        } else if (header.id == kAlarmChunk) {
            context->alarms.push_back({at, header.size});
        }
        return true;
    });
    context->totalEntries += context->tail.size();
    context->position = context->movies.front().begin;
    return 0;
}

int AviReadExtHeader(AviContext* context, AviHeaderInfo* info, uint8_t* buffer, size_t capacity,
                     uint64_t* position) {
    if (context == nullptr || info == nullptr) return -1;
    memset(info, 0, sizeof *info);
    info->width = context->width;
    info->height = context->height;
    info->frameRate = context->frameRate;
    info->codec = context->codec;
    if (context->currentAudio < context->audio.size()) {
        const AviAudioTrack& track = context->audio[context->currentAudio];
        info->audioChannels = track.channels;
        info->audioSampleRate = track.sampleRate;
        info->audioBits = track.bits;
        info->audioFormatTag = track.formatTag;
        info->audioBitRate = track.bitRate;
    }
    info->extHeaderLength = context->blockLength;
    memcpy(info->headerBlock, context->headerBlock, kBlockSize);
    info->durationSeconds = context->durationSeconds;
    info->variantCode = context->variantCode;
    if (context->blockLength < kExtendMarkerLength ||
        strncasecmp(reinterpret_cast<const char*>(context->headerBlock), kExtendMarker, kExtendMarkerLength) != 0) {
        if (buffer != nullptr) memcpy(buffer, context->headerBlock, std::min<size_t>(context->blockLength, capacity));
        return 0;
    }
    ChunkHeader header;
    if (!ReadChunkHeader(context->fd, kMovieDataAt, header)) {
        AVIRO_FAIL(kAviErrRead);
        return -1;
    }
    if (header.size == 0 || header.id != kExtHeaderChunk) return 1;
    if (kMovieDataAt + 8 + header.size > context->fileSize) {
        AVIRO_FAIL(kAviErrRead);
        return -1;
    }
    if (position != nullptr) *position = kMovieDataAt + 8;
    info->extHeaderLength = header.size;
    if (buffer == nullptr) return 0;
    const size_t count = std::min<size_t>(header.size, capacity);
    if (ReadAt(context->fd, kMovieDataAt + 8, buffer, count) != count) {
        AVIRO_FAIL(kAviErrRead);
        return -1;
    }
    return 0;
}

int AviGetKeyEntry(AviContext* context, size_t index, uint64_t* time) {
    if (context == nullptr || index >= context->keys.size()) return -1;
    if (time != nullptr) *time = context->keys[index].time;
    context->position = context->keys[index].offset;
    return 0;
}

void AviClose(AviContext* context) {
    if (context == nullptr) return;
    if (context->ownsFd && context->fd >= 0) close(context->fd);
    delete context;
}
