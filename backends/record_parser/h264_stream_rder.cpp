/*
 * Reads one ASF record file frame by frame through a container reader and a one-frame cache. Open
 * fills the cache with the first frame and fixes the time range; ReadFrame empties it before
 * asking the container for more, and seeks and key-frame steps refill it. The private helpers that
 * use the cache expect the caller to hold lock_, which is not recursive, so they must not call the
 * public methods that take it. A frame's bytes pass to the caller in ReadFrame and return through
 * GiveBack.
 */
#include "backends/record_parser/h264_stream_rder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "backends/record_parser/start_text.h"

namespace {

constexpr uint64_t kMsPerSecond = 1000;

// A reader and the frame read from it, given back unless released.
struct OpenedFile {
    AsfReader* reader = nullptr;
    AsfFrame first{};
    // Runs on every way out of an open. After Open has taken the reader and the frame by exchange,
    // it meets a null reader and an empty frame, so what Open kept stays alive.
    ~OpenedFile() {
        ASF_FreeFrame(&first);
        ASF_DestroyReader(reader);
    }
};

// Opens the file and reads its first frame, which must be a video key frame.
bool OpenWithFirstFrame(const char* path, OpenedFile& file, int& videoStream) {
    if (path == nullptr || ASF_CreateReader(&file.reader, path) != 0 || file.reader == nullptr) return false;
    AsfFileInfo info{};
    // Unreadable file information leaves the stream at 0, which the last line refuses, so such a
    // file does not open.
    videoStream = ASF_ReadFileInfo(file.reader, &info) == 0 ? info.videoStream : 0;
    if (ASF_ReadFrame(file.reader, &file.first) != 0) return false;
    return file.first.stream == videoStream && videoStream != 0 && file.first.keyFrame == 1;
}

}  // namespace

CH264Stream_Rder::~CH264Stream_Rder() { Close(); }

int CH264Stream_Rder::Init() { return ASF_LibInit(); }

CH264Stream_Rder::FileFacts CH264Stream_Rder::ReadFacts(AsfReader* reader) {
    FileFacts facts;
    if (ASF_ReadFileInfo(reader, &facts.container) != 0) return facts;
    facts.hasInfo = true;
    // A header block of another size is not copied: the terminal bytes then stay zero and the
    // start text stays empty.
    if (facts.container.headerBlock != nullptr && facts.container.headerLength == QAN_RP_TERMINAL_SIZE) {
        memcpy(facts.terminal, facts.container.headerBlock, QAN_RP_TERMINAL_SIZE);
        CopyStartText(facts.terminal, QAN_RP_TERMINAL_SIZE, facts.startText);
    }
    // The block belongs to the container reader; nothing keeps pointing at it.
    facts.container.headerBlock = nullptr;
    return facts;
}

// The container's duration counts from container time 0 and so already
// holds the first frame's time (the preroll): the file's own length is the
// duration less that time.
uint64_t CH264Stream_Rder::LengthSeconds(const AsfFileInfo& container, uint64_t firstTimeMs) {
    // Negative parts count as 0. Example: 1 min 10 s is 70000 ms; with the first frame at 3500 ms,
    // 66500 ms remain, which gives 66 whole seconds.
    const uint64_t durationMs =
        (uint64_t(std::max(container.durationHours, 0)) * 3600 + uint64_t(std::max(container.durationMinutes, 0)) * 60 +
         uint64_t(std::max(container.durationSeconds, 0))) *
        kMsPerSecond;
    // A duration not beyond the first frame's time gives 0; the unsigned subtraction would wrap
    // otherwise.
    return durationMs > firstTimeMs ? (durationMs - firstTimeMs) / kMsPerSecond : 0;
}

int CH264Stream_Rder::Open(const char* path) {
    std::lock_guard guard(lock_);
    if (reader_ != nullptr) return -1;
    OpenedFile file;
    int videoStream = 0;
    // No member has changed up to here, so a refused file leaves the object as it was and `file`
    // releases what was opened.
    if (!OpenWithFirstFrame(path, file, videoStream)) return -1;
    facts_ = ReadFacts(file.reader);
    videoStream_ = videoStream;
    audioStream_ = facts_.hasInfo ? facts_.container.audioStream : 0;
    reader_ = std::exchange(file.reader, nullptr);
    cached_ = std::exchange(file.first, AsfFrame{});
    hasCached_ = true;
    firstTime_ = cached_.timeMs;
    lengthSeconds_ = LengthSeconds(facts_.container, firstTime_);
    // In container time, like the seek targets compared with it. With a first frame at 3500 ms and
    // a length of 66 s it is 69500, a little under the container's 70000 because the length was
    // rounded down.
    endTime_ = firstTime_ + lengthSeconds_ * kMsPerSecond;
    return 0;
}

int CH264Stream_Rder::Close() {
    std::lock_guard guard(lock_);
    DropCached();
    ASF_DestroyReader(reader_);
    reader_ = nullptr;
    videoStream_ = -1;
    audioStream_ = -1;
    return 0;
}

// hasCached_ decides ownership: cached_ holds bytes to free while it is set, and its content must
// not be used otherwise.
void CH264Stream_Rder::DropCached() {
    if (hasCached_) ASF_FreeFrame(&cached_);
    hasCached_ = false;
}

int CH264Stream_Rder::ReadFrame(void** data, QAN_RP_FRAME_INFO* info) {
    if (data == nullptr || info == nullptr) return -1;
    std::lock_guard guard(lock_);
    if (reader_ == nullptr) return -1;
    // A frame read ahead is handed out first, whatever the reading mode; the mode matters when the
    // container is asked.
    if (!hasCached_) {
        const int result = readAll_ ? ASF_ReadFrame(reader_, &cached_) : ASF_ForwardIFrame(reader_, &cached_);
        if (result == ASF_E_EOF) {
            fputs("------------------------FILE OVER--------------------\n", stdout);
            return -2;
        }
        if (result != 0) return -1;
    }
    *data = cached_.data;
    info->length = cached_.length;
    info->timeMs = cached_.timeMs;
    // Video frames alone move lastVideoTime_, so audio in between does not shift the base of
    // relative seeks and key-frame steps.
    if (cached_.stream == videoStream_) {
        lastVideoTime_ = cached_.timeMs;
        info->type = cached_.keyFrame == 1 ? QAN_RP_FRAME_KEY_VIDEO : QAN_RP_FRAME_VIDEO;
    } else {
        info->type = cached_.stream == audioStream_ ? QAN_RP_FRAME_AUDIO : QAN_RP_FRAME_OTHER;
    }
    // The frame is the caller's now.
    cached_ = AsfFrame{};
    // Cleared without freeing, or the caller's bytes would be released by the next DropCached.
    hasCached_ = false;
    return 0;
}

int CH264Stream_Rder::FreeFrame(void** data) { return GiveBack(data); }

int CH264Stream_Rder::GiveBack(void** data) {
    if (data == nullptr) return -1;
    // Just the data pointer comes back from the caller, so the free call gets a frame with nothing
    // else filled in.
    AsfFrame frame{};
    frame.data = static_cast<uint8_t*>(*data);
    ASF_FreeFrame(&frame);
    *data = nullptr;
    return 0;
}

int CH264Stream_Rder::SeekTo(uint64_t timeMs) {
    // The seek comes before DropCached so that a failed one keeps the frame read ahead. If the
    // read after it fails, the position has already moved and nothing is cached.
    if (ASF_SeekFrame(reader_, videoStream_, timeMs, 0) != 0) return -1;
    DropCached();
    const int result = ASF_ReadFrame(reader_, &cached_);
    hasCached_ = result == 0;
    return result;
}

// `step` sets the direction. Unlike SeekTo, this drops the cached frame first, so a failed step
// loses it.
int CH264Stream_Rder::StepKeyFrame(int (*step)(AsfReader*, AsfFrame*)) {
    DropCached();
    int result = step(reader_, &cached_);
    // Example: the last video frame handed out was at 5000 ms. If the step lands on 5000 again,
    // that frame is freed and a second step goes on, say to 3000.
    if (result == 0 && cached_.timeMs == lastVideoTime_) {
        // The step found the frame last handed out: one more.
        ASF_FreeFrame(&cached_);
        result = step(reader_, &cached_);
        if (result == 0) lastVideoTime_ = cached_.timeMs;
    }
    hasCached_ = result == 0;
    return result;
}

int CH264Stream_Rder::SeekCommand(int command, void* argument) {
    if (argument == nullptr) return -1;
    // Handled before the others because its argument is a 64-bit time, while the rest point to an
    // int.
    if (command == kSeekTime) {
        const uint64_t t = *static_cast<const uint64_t*>(argument);
        return t > 0 && t <= endTime_ ? SeekTo(t) : -1;
    }
    // Widened before multiplying: 3000000 seconds make 3000000000 ms, too much for 32 bits.
    const int64_t stepMs = int64_t{*static_cast<const int*>(argument)} * int64_t{kMsPerSecond};
    switch (command) {
        case kSeekAhead: {
            // With the last video frame at 20000 and the end at 69000, 30 seconds lead to 50000;
            // 49 seconds reach 69000 exactly and are refused.
            const uint64_t t = lastVideoTime_ + uint64_t(stepMs);
            return t < endTime_ ? SeekTo(t) : -1;
        }
        case kSeekBack: {
            const uint64_t t = lastVideoTime_ - uint64_t(stepMs);
            return t > 0 && t > firstTime_ ? SeekTo(t) : -1;
        }
        default:  // kSeekSeconds
            // Counts from container time 0, not from the first frame: with that frame at 3000 ms,
            // a value of 5 asks for a point 2 seconds after it.
            return stepMs >= 0 && uint64_t(stepMs) <= endTime_ ? SeekTo(uint64_t(stepMs)) : -1;
    }
}

int CH264Stream_Rder::Control(int command, void* argument) {
    std::lock_guard guard(lock_);
    if (reader_ == nullptr) return -1;
    switch (command) {
        case kStepBackward:
            return StepKeyFrame(ASF_BackwardIFrame);
        case kStepForward:
            return StepKeyFrame(ASF_ForwardIFrame);
        case kSeekAhead:
        case kSeekBack:
        case kSeekSeconds:
        case kSeekTime:
            return SeekCommand(command, argument);
        case kSeekStart:
            // Calls SeekTo directly, since kSeekTime refuses a time of 0.
            return SeekTo(0);
        case kSeekEnd:
            // Without this the next ReadFrame would hand out the frame cached before the jump.
            DropCached();
            ASF_SeekEnd(reader_);
            return 0;
        case kReadAll:
            readAll_ = true;
            return 0;
        case kReadKeyFramesOnly:
            readAll_ = false;
            return 0;
        default:
            return -1;
    }
}

void CH264Stream_Rder::FillFileInfo(const FileFacts& facts, uint64_t lengthSeconds, QAN_RP_FILE_INFO* info,
                                    char* terminal) {
    const AsfFileInfo& container = facts.container;
    // Limited so the cast cannot overflow. Example for the three fields: 3725 seconds become 1
    // hour, 2 minutes and 5 seconds.
    const uint64_t hours = std::min<uint64_t>(lengthSeconds / 3600, INT32_MAX);
    info->durationHours = static_cast<int32_t>(hours);
    info->durationMinutes = static_cast<int32_t>(lengthSeconds / 60 % 60);
    info->durationSeconds = static_cast<int32_t>(lengthSeconds % 60);
    info->videoTag = static_cast<int32_t>(container.video.tag);
    info->width = static_cast<int32_t>(container.video.width);
    info->height = static_cast<int32_t>(container.video.height);
    info->videoValue24 = static_cast<int32_t>(container.video.value24);
    info->audioTag = static_cast<int32_t>(container.audio.tag);
    info->sampleRate = static_cast<int32_t>(container.audio.sampleRate);
    info->bitsPerSample = 16;
    ParseStartText(facts.startText, *info);
    if (terminal) memcpy(terminal, facts.terminal, QAN_RP_TERMINAL_SIZE);
}

// Close leaves facts_ and lengthSeconds_ in place, so the last opened file's information can still
// be read after it.
int CH264Stream_Rder::ReadFileInfo(QAN_RP_FILE_INFO* info, char* terminal) const {
    if (info == nullptr) return -1;
    FillFileInfo(facts_, lengthSeconds_, info, terminal);
    return 0;
}

int CH264Stream_Rder::ReadFileInfoOf(const char* path, QAN_RP_FILE_INFO* info, char* terminal) {
    if (info == nullptr) return -1;
    OpenedFile file;
    int videoStream = 0;
    if (!OpenWithFirstFrame(path, file, videoStream)) return -1;
    const FileFacts facts = ReadFacts(file.reader);
    FillFileInfo(facts, LengthSeconds(facts.container, file.first.timeMs), info, terminal);
    return 0;
}
