/*
 * Walks the movie ranges of an AviContext chunk by chunk and hands out video, audio and recorder
 * frames. Peek finds the next frame from a State without changing the cursor; Read copies its
 * bytes and only then takes over the new position. Forward and Backward look up a key frame by
 * file offset and go through Step, which puts the cursor back on a failed read or too long a
 * frame. DurationUs runs Peek on a State of its own, so it leaves reading undisturbed. The context
 * must hold at least one movie range.
 */
#include "outside/aviro/avi_frame_cursor.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/picture_timeline/picture_timeline.h"
#include "outside/aviro/avi_chunk_walk.h"
#include "outside/aviro/avi_context.h"
#include "outside/aviro/avi_error.h"
#include "outside/aviro/avi_movie_damage.h"
#include "outside/aviro/avi_plain_index.h"
#include "platform/core/byte_reader.h"

namespace {

// How many key frames back from the last, and how many pictures at most,
// a duration places the last picture from.
constexpr size_t kTailKeys = 4;
constexpr size_t kTailPictures = 60;

// Recorder files match one exact id; in a plain file the stream number and either of two suffixes
// decide, so "00db" and "00dc" both match for stream 0.
bool IsCursorVideoChunk(const AviContext& context, uint32_t id) {
    if (context.variant != 0) return id == context.videoChunkId;
    const uint32_t suffix = aviro::ChunkSuffix(id);
    return aviro::ChunkStream(id) == context.videoStreamIndex &&
           (suffix == aviro::Suffix("db") || suffix == aviro::Suffix("dc"));
}

bool IsCursorAudioChunk(uint32_t id) {
    return aviro::ChunkStream(id) >= 0 && aviro::ChunkSuffix(id) == aviro::Suffix("wb");
}

}  // namespace

AviFrameCursor::AviFrameCursor(AviContext& context) : context_(context), position_(context.movies.front().begin) {}

AviFrameCursor::State AviFrameCursor::Save() const {
    // The values go by position, in the order of State's fields. A field added there is needed
    // here and in Restore too, or Step would not roll it back.
    return {position_, range_, lastFrameOffset_, handedOut_, lastVideoTime_, ordinal_};
}

void AviFrameCursor::Restore(const State& state) {
    position_ = state.position;
    range_ = state.range;
    lastFrameOffset_ = state.lastFrameOffset;
    handedOut_ = state.handedOut;
    lastVideoTime_ = state.lastVideoTime;
    ordinal_ = state.ordinal;
}

int AviFrameCursor::Peek(const State& state, AviFrameHead& head) const {
    const auto& movies = context_.movies;
    uint64_t at = state.position;
    size_t range = state.range;
    uint64_t ordinal = state.ordinal;
    aviro::ChunkHeader header;
    while (range < movies.size()) {
        const uint64_t end = std::min(movies[range].end, context_.fileSize);
        // A zero header starts a preallocated tail: the movie list ends there.
        if (at + 8 > end || !aviro::ReadChunkHeader(context_.fd, at, header) || aviro::IsZeroChunk(header)) {
            if (++range < movies.size()) at = movies[range].begin;
            continue;
        }
        if (header.id == aviro::kList) {
            at += 12;
            continue;
        }
        const uint64_t next = at + 8 + aviro::EvenSize(header.size);
        if (AviImpossibleChunk(header, at, end)) {
            // Damage, or the file cut inside this chunk: reading goes on at
            // the next chunk head, else with the next movie list. A damaged
            // video chunk still holds its picture's time slot.
            if (context_.variant == 0 && IsCursorVideoChunk(context_, header.id)) ++ordinal;
            at = AviChunkAfterDamage(context_, at, end);
            if (at >= end && ++range < movies.size()) at = movies[range].begin;
            continue;
        }
        head = AviFrameHead{};
        head.chunkOffset = at;
        head.dataOffset = at + 8;
        head.size = header.size;
        head.next = next;
        head.range = range;
        head.ordinal = ordinal;
        // Audio, info and alarm frames carry no time of their own and keep that of the last video
        // frame read; the video and extended header branches replace it.
        head.time = state.lastVideoTime;
        // Read returns the length as an int, with -1 for an error, so a larger size could not be
        // reported.
        bool frame = header.size > 0 && header.size <= INT_MAX;
        if (frame && IsCursorVideoChunk(context_, header.id)) {
            head.type = kAviFrameVideo;
            if (context_.variant == 0) {
                head.time = AviPlainFrameTime(context_, ordinal);
                head.key = AviPlainIsKeyChunk(context_, at) ? 1 : 0;
            } else {
                if (next + 8 + aviro::kTimeChunkSize > end) {
                    // Its time chunk cut off by the end of the file: the
                    // picture has no time to be shown at, and nothing follows.
                    if (++range < movies.size()) at = movies[range].begin;
                    continue;
                }
                // 0 stands when no usable time chunk follows: the picture is still handed out,
                // reading goes on right behind it, and DurationUs leaves it out.
                head.time = 0;
                aviro::ChunkHeader timeHeader;
                uint8_t bytes[aviro::kTimeChunkSize];
                if (aviro::ReadChunkHeader(context_.fd, next, timeHeader) &&
                    (timeHeader.id == aviro::kTimeChunk || timeHeader.id == aviro::kKeyTimeChunk) &&
                    timeHeader.size >= aviro::kTimeChunkSize && next + 8 + timeHeader.size <= end &&
                    aviro::ReadAt(context_.fd, next + 8, bytes, sizeof bytes) == sizeof bytes) {
                    core::ByteReader reader(bytes, sizeof bytes);
                    reader.ReadU64(head.time);
                    reader.ReadU64(head.check);
                    head.key = timeHeader.id == aviro::kKeyTimeChunk ? 1 : 0;
                    head.next = next + 8 + aviro::EvenSize(timeHeader.size);
                }
            }
        } else if (frame && IsCursorAudioChunk(header.id)) {
            head.type = kAviFrameAudio;
        } else if (frame && context_.variant != 0 && header.id == aviro::kInfoChunk) {
            head.type = kAviFrameInfo;
        } else if (frame && context_.variant != 0 && header.id == aviro::kAlarmChunk) {
            head.type = kAviFrameAlarm;
        } else if (frame && context_.variant != 0 && header.id == aviro::kExtHeaderChunk) {
            head.type = kAviFrameExtHeader;
            head.time = 0;
        } else {
            // An empty video chunk of a plain file holds a picture's time
            // slot (a frame dropped or repeated): the pictures after it come
            // that much later, as the key index counts them.
            if (context_.variant == 0 && IsCursorVideoChunk(context_, header.id)) ++ordinal;
            at = next;
            continue;
        }
        return 1;
    }
    return 0;
}

int AviFrameCursor::Read(uint8_t* buffer, uint32_t capacity, AviFrameHead& head) {
    if (Peek(Save(), head) == 0) return 0;
    // The cursor has not moved yet, so a caller told a length above `capacity` can call again with
    // a larger buffer and get the same frame.
    if (head.size > capacity || buffer == nullptr) return static_cast<int>(head.size);
    if (aviro::ReadAt(context_.fd, head.dataOffset, buffer, head.size) != head.size) {
        AVIRO_FAIL(kAviErrRead);
        return -1;
    }
    position_ = head.next;
    range_ = head.range;
    lastFrameOffset_ = head.chunkOffset;
    handedOut_ = true;
    // Peek's ordinal already includes the empty or damaged video chunks it passed on the way here.
    ordinal_ = head.ordinal;
    if (head.type == kAviFrameVideo) {
        lastVideoTime_ = head.time;
        ++ordinal_;
    }
    return static_cast<int>(head.size);
}

// `key` must lie inside the key index. Clearing handedOut_ makes Forward and Backward search from
// this position, not from the frame read before the seek.
void AviFrameCursor::PositionAtKey(size_t key) {
    const AviKeyEntry& entry = context_.keys[key];
    position_ = entry.offset;
    range_ = 0;
    while (range_ + 1 < context_.movies.size() && context_.movies[range_].end <= entry.offset) ++range_;
    ordinal_ = entry.ordinal;
    lastVideoTime_ = entry.time;
    handedOut_ = false;
}

int AviFrameCursor::Step(size_t key, uint8_t* buffer, uint32_t capacity, AviFrameHead& head) {
    const State saved = Save();
    PositionAtKey(key);
    const int length = Read(buffer, capacity, head);
    // PositionAtKey has already moved the cursor, so without this a read that failed or found too
    // long a frame would lose the caller's place.
    if (length <= 0 || static_cast<uint32_t>(length) > capacity) Restore(saved);
    return length;
}

int AviFrameCursor::Forward(uint8_t* buffer, uint32_t capacity, AviFrameHead& head) {
    const auto& keys = context_.keys;
    // The +1 passes over the frame just handed out. With keys at offsets 1000, 5000 and 9000,
    // after reading 5000 the search starts at 5001 and finds 9000; after a mere seek to 5000 it
    // finds 5000 itself. The search relies on keys being sorted by offset.
    const uint64_t from = handedOut_ ? lastFrameOffset_ + 1 : position_;
    const auto found = std::lower_bound(keys.begin(), keys.end(), from,
                                        [](const AviKeyEntry& key, uint64_t at) { return key.offset < at; });
    if (found == keys.end()) return 0;
    return Step(static_cast<size_t>(found - keys.begin()), buffer, capacity, head);
}

int AviFrameCursor::Backward(uint8_t* buffer, uint32_t capacity, AviFrameHead& head) {
    const auto& keys = context_.keys;
    // The entry in front of the search result lies strictly before this offset: with keys at 1000
    // and 5000, a last frame at 5000 steps back to 1000, one at 6000 to 5000.
    const uint64_t before = handedOut_ ? lastFrameOffset_ : position_;
    const auto found = std::lower_bound(keys.begin(), keys.end(), before,
                                        [](const AviKeyEntry& key, uint64_t at) { return key.offset < at; });
    if (found == keys.begin()) return 0;
    return Step(static_cast<size_t>(found - keys.begin()) - 1, buffer, capacity, head);
}

bool AviFrameCursor::SeekFirstKey() {
    if (context_.keys.empty()) {
        Restore({context_.movies.front().begin, 0, 0, false, 0, 0});
        return false;
    }
    PositionAtKey(0);
    return true;
}

bool AviFrameCursor::SeekKey(uint64_t us, uint64_t* found) {
    const auto& keys = context_.keys;
    if (keys.empty()) return false;
    const auto after = std::upper_bound(keys.begin(), keys.end(), us,
                                        [](uint64_t time, const AviKeyEntry& key) { return time < key.time; });
    // upper_bound gives the first key later than `us`, so the one before it is wanted. With times
    // 10, 20 and 30, 25 and 20 both give 20, while 5 has no earlier key and gives 10. Key times
    // must not decrease along the index.
    const size_t key = after == keys.begin() ? 0 : static_cast<size_t>(after - keys.begin()) - 1;
    PositionAtKey(key);
    if (found != nullptr) *found = keys[key].time;
    return true;
}

void AviFrameCursor::SeekEnd() {
    const AviMovieRange& last = context_.movies.back();
    // The file size caps the range's end, which may lie beyond it. With handedOut_ false, Backward
    // searches from here and finds the last key frame before the end, while lastFrameOffset_ is
    // kept for LastPosition.
    Restore({std::min(last.end, context_.fileSize), context_.movies.size() - 1, lastFrameOffset_, false,
             lastVideoTime_, context_.videoFrames});
}

uint64_t AviFrameCursor::DurationUs() const {
    if (context_.variant == 0) {
        if (context_.rate == 0) return 0;
        // Multiplying before dividing keeps the fraction of a frame time: 250 frames at scale 1
        // and rate 25 give 10000000.
        return context_.videoFrames * 1000000ull * context_.scale / context_.rate;
    }
    if (context_.keys.empty() || context_.frameRate <= 0) return 0;
    // The pictures' times from a key frame on, in file order (at most
    // `most`, the last ones kept when `fromEnd`).
    const auto timesFrom = [&](size_t key, size_t most, bool fromEnd) {
        std::vector<uint64_t> times;
        State state{context_.keys[key].offset, 0, 0, false, context_.keys[key].time, 0};
        while (state.range + 1 < context_.movies.size() && context_.movies[state.range].end <= state.position)
            ++state.range;
        AviFrameHead head;
        while (Peek(state, head) == 1) {
            if (head.type == kAviFrameVideo && head.time != 0) {
                times.push_back(head.time);
                // The head list can stop early, but the tail has to run to the end of the movie
                // data before its last `most` times are known.
                if (!fromEnd && times.size() >= most) break;
            }
            state.position = head.next;
            state.range = head.range;
        }
        if (fromEnd && times.size() > most) times.erase(times.begin(), times.end() - static_cast<std::ptrdiff_t>(most));
        return times;
    };
    // First and last placed pictures (foundation/picture_timeline): a
    // stray time, of the first picture, the last or any behind the last key
    // frame, makes no length.
    const uint64_t interval = static_cast<uint64_t>(std::llround(1e6 / context_.frameRate));
    const std::vector<uint64_t> head = timesFrom(0, picturetimeline::kPicturesJudged, false);
    // Ten keys start the tail at index 5, four before the last at 9; with five keys or fewer it
    // starts at the first.
    const size_t tailKey = context_.keys.size() > kTailKeys ? context_.keys.size() - 1 - kTailKeys : 0;
    const std::vector<uint64_t> tail = timesFrom(tailKey, kTailPictures, true);
    const auto span = picturetimeline::PlacedSpanOf(head, tail, static_cast<int64_t>(interval),
                                                    context_.videoFrames != 0 ? std::optional<size_t>(context_.videoFrames)
                                                                              : std::nullopt);
    if (!span) return 0;
    // The span ends where the last picture starts, so one interval is added for showing it: at 25
    // frames a second, times 0, 40000 and 80000 make 120000.
    return span->DurationUs() + interval;
}

uint32_t AviFrameCursor::TotalSeconds() const {
    // Part of a second is dropped, so 1999999 microseconds count as 1.
    return static_cast<uint32_t>(std::min<uint64_t>(DurationUs() / 1000000, UINT32_MAX));
}
