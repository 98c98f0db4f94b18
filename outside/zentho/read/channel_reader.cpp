/*
 * Frames go from the module into pending_, get their placed time on reaching its front, and leave
 * through Read; frames a seek has already placed wait in settled_ and go out first. Open reads the
 * file's descriptions and then judges rate and order from the first pictures, which stay queued
 * for reading. Failed reads are counted beside the queue, so they are reported at the point where
 * they happened. A seek empties both queues, moves the module, and reads on until the wanted key
 * frame and what follows it up to the target are kept.
 */
#include "outside/zentho/read/channel_reader.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/helpers/log.h"
#include "outside/zentho/read/picture_times.h"

namespace zentho {

namespace {

// What a module call that threw gives, distinct from every module result.
constexpr int kThrew = -1000;
// How many frames of any kind, and how many bytes, a look at the coming
// pictures reads at most.
constexpr int kMostFramesReadAhead = 1024;
// How many failed reads in a row a seek reads past.
constexpr int kReadErrorsAhead = 16;
// How far before its target a seek first asks the module to go: the lead
// a stray key picture's own stamp may have over its place is found by
// going further back, twice as far each time.
constexpr uint64_t kFirstSeekBackUs = 1'000'000;
// Tested before each read, so the queue can pass this limit by what one read brings.
constexpr size_t kMostBytesReadAhead = ChannelReader::kMaxFrameBytes;

// A copy of one frame the module handed out, or false when it cannot be right.
bool CopyFrame(const ZIDERO_FRAME& frame, MediaFrame& out) {
    // The size limit also keeps the later cast to int in range. An empty frame may come with null
    // data.
    if (frame.size > ChannelReader::kMaxFrameBytes || (frame.data == nullptr && frame.size != 0)) return false;
    out = MediaFrame{};
    out.pts = frame.pts;
    switch (frame.type) {
        case ZIDERO_FRAME_KEY_VIDEO:
        case ZIDERO_FRAME_VIDEO:
            out.kind = MediaFrame::Kind::Video;
            out.key = frame.type == ZIDERO_FRAME_KEY_VIDEO;
            break;
        case ZIDERO_FRAME_AUDIO:
            out.kind = MediaFrame::Kind::Audio;
            break;
        case ZIDERO_FRAME_INFO:
            out.kind = MediaFrame::Kind::Info;
            // An information record gets no packet; the byte counting below relies on that to
            // choose between the packet's size and the record's.
            out.info.assign(frame.data, frame.data + frame.size);
            return true;
        default:
            return false;
    }
    out.packet = NewPacket();
    if (!out.packet || av_new_packet(out.packet.get(), static_cast<int>(frame.size)) < 0) return false;
    if (frame.size != 0) std::memcpy(out.packet->data, frame.data, frame.size);
    out.packet->pts = static_cast<int64_t>(frame.pts);
    out.packet->dts = out.packet->pts;
    if (out.key) out.packet->flags |= AV_PKT_FLAG_KEY;
    return true;
}

void LogBadFrame(const LoadedModule& module, const ZIDERO_FRAME& frame) {
    CLog::Write(CLog::GetInstance(), 1, "%s handed out a bad frame: type %u, size %u, data %s", module.fileName.c_str(),
                frame.type, frame.size, frame.data ? "set" : "null");
}

}  // namespace

ChannelReader::ChannelReader(const LoadedModule& module, void* handle) : module_(module), handle_(handle) {}

ChannelReader::~ChannelReader() {
    // module_ is a reference, so the loaded module has to outlive every reader made from it.
    module_.Call("ZIDERO_FECloseFile", 1, [&] { return module_.api.ZIDERO_FECloseFile(handle_); });
}

int ChannelReader::Open(LoadedModule& module, const std::string& path, int channel, const ZIDERO_KEY* keys,
                        int keyCount, std::unique_ptr<ChannelReader>& out) {
    return module.Visit([&] {
        void* handle = nullptr;
        const int opened = module.Call("ZIDERO_FEOpenFile", 1, [&] {
            return module.api.ZIDERO_FEOpenFile(path.c_str(), channel, keys, keyCount, 1, &handle);
        });
        if (opened == 2) return 2;
        if (opened != 0 || handle == nullptr) return 1;

        // From here on the reader owns the handle: each early return below destroys it and so
        // closes the file. `out` is set only at the very end and stays untouched on failure.
        std::unique_ptr<ChannelReader> reader(new ChannelReader(module, handle));
        const MediaSourceApi& api = module.api;
        // The number after each export's name is the answer used when the module throws. It is
        // picked to read as "no": 1 where 0 means success, 0 for the yes/no questions. Only this
        // call is required; the exports after it are optional and leave their defaults when
        // missing or failing.
        const int described = module.Call("ZIDERO_FEGetFileInfo", 1,
                                          [&] { return api.ZIDERO_FEGetFileInfo(handle, &reader->fileInfo_); });
        if (described != 0) return 1;
        if (api.ZIDERO_FEGetVideoParam) {
            int width = 0, height = 0;
            double frameRate = 0;
            char codec[ZIDERO_CODEC_TEXT_SIZE] = {};
            reader->hasVideoParam_ = module.Call("ZIDERO_FEGetVideoParam", 1, [&] {
                return api.ZIDERO_FEGetVideoParam(handle, &width, &height, &frameRate, codec);
            }) == 0;
            // The codec text may fill its whole array without a terminator, so its length is
            // bounded by the array's size.
            if (reader->hasVideoParam_)
                reader->videoParam_ = {width, height, frameRate, std::string(codec, strnlen(codec, sizeof codec))};
        }
        if (api.ZIDERO_FEGetTerminalInfo)
            reader->hasTerminalInfo_ = module.Call("ZIDERO_FEGetTerminalInfo", 1, [&] {
                return api.ZIDERO_FEGetTerminalInfo(handle, &reader->terminalInfo_);
            }) == 0;
        if (api.ZIDERO_FEGetIOName)
            reader->hasIONames_ = module.Call("ZIDERO_FEGetIOName", 1, [&] {
                return api.ZIDERO_FEGetIOName(handle, &reader->ioNames_);
            }) == 0;
        if (api.ZIDERO_FEGetVideoHead) {
            // The module returns a pointer to its own memory; the bytes are copied before any
            // further module call is made.
            const uint8_t* head = nullptr;
            uint32_t length = 0;
            if (module.Call("ZIDERO_FEGetVideoHead", 1, [&] { return api.ZIDERO_FEGetVideoHead(handle, &head, &length); }) ==
                    0 &&
                head && length > 0 && length <= kMaxFrameBytes)
                reader->videoHead_.assign(head, head + length);
        }
        if (api.ZIDERO_HasGPS)
            reader->mayCarryInfo_ = module.Call("ZIDERO_HasGPS", 0, [&] { return api.ZIDERO_HasGPS(handle); }) != 0;
        reader->ReadWatermarkInfo();
        reader->ReadAudioFormat();
        // Comes last because it uses the video parameters and the file information read above, and
        // because it starts reading frames. Those stay in pending_, so the first Read still begins
        // with the file's first frame.
        reader->Judge();
        out = std::move(reader);
        return 0;
    });
}

// ZIDERO_GetWaterMarkKeyUser takes no sizes and always answers 1: it gets
// buffers larger than any module fills, and the key is wiped unread.
void ChannelReader::ReadWatermarkInfo() {
    const MediaSourceApi& api = module_.api;
    // Both exports are needed: without the check, knowing that a mark may be there is of no use.
    if (!api.ZIDERO_HasWaterMark || !api.ZIDERO_CheckWaterMark) return;
    mayCarryWatermark_ =
        module_.Call("ZIDERO_HasWaterMark", 0, [&] { return api.ZIDERO_HasWaterMark(handle_); }) != 0;
    if (!mayCarryWatermark_ || !api.ZIDERO_GetWaterMarkKeyUser) return;
    char key[kWatermarkFieldSize] = {};
    char user[kWatermarkFieldSize] = {};
    module_.Call("ZIDERO_GetWaterMarkKeyUser", 1, [&] { return api.ZIDERO_GetWaterMarkKeyUser(handle_, key, user); });
    // A plain memset of a buffer that is not read again may be optimised away; explicit_bzero is
    // not.
    explicit_bzero(key, sizeof key);
    watermarkUser_.assign(user, strnlen(user, sizeof user - 1));
}

// Audio parameters are zeroed first: some readers fill nothing.
void ChannelReader::ReadAudioFormat() {
    const MediaSourceApi& api = module_.api;
    if (!api.ZIDERO_FEGetWaveFormat) return;
    ZIDERO_WAVE_FORMAT wave{};
    int frameBytes = 0;
    int audioExtra = 0;
    // Stays -1 when the call succeeds but names no type, which keeps that case apart from type 0
    // after a failed call.
    int audioType = -1;
    // A module that answers non-zero fills nothing: the zeroed outputs stand
    // (audio type 0, PCM) and its audio parameters decide the coding.
    if (module_.Call("ZIDERO_FEGetWaveFormat", 1, [&] {
            return api.ZIDERO_FEGetWaveFormat(handle_, &wave, &frameBytes, &audioType, &audioExtra);
        }) != 0) {
        wave = ZIDERO_WAVE_FORMAT{};
        frameBytes = 0;
        audioType = ZIDERO_AUDIO_TYPE_PCM;
        audioExtra = 0;
    }
    // Left empty when the module does not tell, so AudioFormatOf can distinguish that from
    // parameters told as zero.
    std::optional<AudioParameters> parameters;
    if (api.ZIDERO_FEGetAudioParam) {
        AudioParameters p;
        if (module_.Call("ZIDERO_FEGetAudioParam", 1, [&] {
                return api.ZIDERO_FEGetAudioParam(handle_, &p.channels, &p.sampleRate, &p.bitsPerSample,
                                                  &p.formatTag, &p.kbitPerSecond);
            }) == 0)
            parameters = p;
    }
    audioType_ = audioType;
    audio_ = AudioFormatOf(wave, audioType, audioExtra, parameters);
}

// The module answers 0 for a marked frame. A throw gives 1 and so counts as not marked, as does an
// empty packet, which is never passed on.
bool ChannelReader::Watermarked(const AVPacket& keyFrame) const {
    if (!mayCarryWatermark_ || keyFrame.size <= 0) return false;
    return module_.Call("ZIDERO_CheckWaterMark", 1, [&] {
        return module_.api.ZIDERO_CheckWaterMark(keyFrame.data, static_cast<uint32_t>(keyFrame.size));
    }) == 0;
}

bool ChannelReader::VideoParam(VideoParameters& out) const {
    if (hasVideoParam_) out = videoParam_;
    return hasVideoParam_;
}

bool ChannelReader::TerminalInfo(ZIDERO_TERMINAL_INFO& out) const {
    if (hasTerminalInfo_) out = terminalInfo_;
    return hasTerminalInfo_;
}

bool ChannelReader::IONames(ZIDERO_IO_NAME& out) const {
    if (hasIONames_) out = ioNames_;
    return hasIONames_;
}

// Makes one module call and queues up to two frames, the main one and an information record
// carried with it. Failures are also added to errorsAfterPending_, which is what ReadPlaced goes
// by; it tests the returned status only for End.
ChannelReader::ReadStatus ChannelReader::ReadFromModule() {
    ZIDERO_FRAME frame{};
    ZIDERO_FRAME info{};
    const int result = module_.Call("ZIDERO_FEReadFrame", kThrew,
                                    [&] { return module_.api.ZIDERO_FEReadFrame(handle_, &frame, &info); });
    if (result == kThrew) {
        ++errorsAfterPending_;
        return ReadStatus::Error;
    }
    if (result != 0) return ReadStatus::End;

    MediaFrame copy;
    if (!CopyFrame(frame, copy)) {
        LogBadFrame(module_, frame);
        ++errorsAfterPending_;
        return ReadStatus::Error;
    }
    // Keeps errorsBefore_ in step with pending_, one entry for each frame. The failures counted
    // since the last queued frame move to the new one: after two failed reads, the next frame gets
    // 2 and the running count starts again at 0.
    const auto queue = [this](MediaFrame&& queued) {
        pendingPictures_ += queued.kind == MediaFrame::Kind::Video ? 1 : 0;
        pendingBytes_ += queued.packet ? static_cast<size_t>(queued.packet->size) : queued.info.size();
        pending_.push_back(std::move(queued));
        errorsBefore_.push_back(errorsAfterPending_);
        errorsAfterPending_ = 0;
    };
    queue(std::move(copy));
    // An information frame carried inside the video chunk comes after it.
    if (info.data != nullptr && info.size != 0) {
        info.type = ZIDERO_FRAME_INFO;
        MediaFrame carried;
        if (!CopyFrame(info, carried)) {
            // The main frame is already queued and stays valid; the failure is counted as coming
            // after it.
            LogBadFrame(module_, info);
            ++errorsAfterPending_;
            return ReadStatus::Error;
        }
        queue(std::move(carried));
    }
    return ReadStatus::Frame;
}

// Errors go out one for each call: a frame with 2 failures before it gives Error twice and is
// handed out on the third call. The module is read only when neither a queued frame nor a counted
// error is left.
ChannelReader::ReadStatus ChannelReader::ReadPlaced(MediaFrame& out) {
    // A failed read is told where it came, also when it was read ahead.
    for (;;) {
        if (!pending_.empty()) {
            if (errorsBefore_.front() == 0) break;
            --errorsBefore_.front();
            return ReadStatus::Error;
        }
        if (errorsAfterPending_ > 0) {
            --errorsAfterPending_;
            return ReadStatus::Error;
        }
        if (ReadFromModule() == ReadStatus::End) return ReadStatus::End;
    }
    // Must happen while the picture is still at the front of the queue, because placing it may
    // read more frames behind it and compare their times.
    if (pending_.front().kind == MediaFrame::Kind::Video) PlaceNextPicture();
    out = std::move(pending_.front());
    pending_.pop_front();
    errorsBefore_.pop_front();
    // The subtraction is capped so that the unsigned total cannot wrap below zero.
    pendingBytes_ -= std::min(pendingBytes_, out.packet ? static_cast<size_t>(out.packet->size) : out.info.size());
    if (out.kind == MediaFrame::Kind::Video) {
        --pendingPictures_;
        // The placed time, not the stamp as read, is what the next picture is compared with.
        lastPicturePts_ = out.pts;
        if (picturesPlaced_) ++*picturesPlaced_;
    }
    return ReadStatus::Frame;
}

ChannelReader::ReadStatus ChannelReader::Read(MediaFrame& out) {
    if (!settled_.empty()) {
        out = std::move(settled_.front());
        settled_.pop_front();
        return ReadStatus::Frame;
    }
    return ReadPlaced(out);
}

// Pictures already queued count, so a call that finds enough of them reads nothing. Failed reads
// and frames other than pictures use up the frame limit too, which ends the loop on a file that
// yields no pictures.
bool ChannelReader::ReadAheadPictures(size_t pictures) {
    for (int read = 0;; ++read) {
        if (pendingPictures_ >= pictures || read == kMostFramesReadAhead || pendingBytes_ > kMostBytesReadAhead)
            return false;
        if (ReadFromModule() == ReadStatus::End) return true;
    }
}

// Settles the pace once for the reader's lifetime; seeks do not judge again. A rate of 0 stands
// for "not told". A rate of 25 gives an interval of 40,000 µs, and 30 gives 33,333 after rounding.
void ChannelReader::Judge() {
    ReadAheadPictures(kPicturesJudged);
    const std::vector<uint64_t> times = PictureTimesOf(pending_);
    const double told = hasVideoParam_ ? videoParam_.frameRate : 0;
    frameRate_ = picturetimeline::PaceRate(told, times);
    if (hasVideoParam_ && *frameRate_ != told)
        CLog::Write(CLog::GetInstance(), 2, "%s tells %g pictures a second; their times give %g, which is taken",
                    module_.fileName.c_str(), told, *frameRate_);
    intervalUs_ = std::llround(1e6 / *frameRate_);
    picturesPlaced_ = 0;
    // Without any picture placedFirstPts_ stays unset, and SeekKeyFrame falls back to the file
    // information's first time.
    if (times.empty()) return;
    placedByPace_ = !picturetimeline::OrderUsable(times, intervalUs_);
    if (placedByPace_) {
        paceBasePts_ = times.front();
        placedFirstPts_ = paceBasePts_;
        CLog::Write(CLog::GetInstance(), 2,
                    "%s: the pictures' times carry no usable order; they are placed %g a second in file order",
                    module_.fileName.c_str(), *frameRate_);
        return;
    }
    const std::optional<uint64_t> first = picturetimeline::PlaceFirst(times, intervalUs_);
    placedFirstPts_ = first ? *first : times.front();
    // The time line starts at the first picture's placed time, not at a
    // stray stamp of it.
    if (first && fileInfo_.firstPts == times.front()) fileInfo_.firstPts = *first;
}

double ChannelReader::FrameRate() { return frameRate_ ? *frameRate_ : kDefaultFrameRate; }

int64_t ChannelReader::FrameIntervalUs() { return std::llround(1e6 / FrameRate()); }

// There are three cases. Placed by the pace, the stamp is ignored: with a base of 5,000,000, an
// interval of 40,000 and 3 pictures already out, the next gets 5,120,000. The first picture after
// an open or a seek has no predecessor, so it is weighed against those that follow. Any other
// picture is compared with the last one placed.
void ChannelReader::PlaceNextPicture() {
    if (placedByPace_) {
        if (picturesPlaced_)
            Retime(pending_, 0, paceBasePts_ + static_cast<uint64_t>(intervalUs_) * *picturesPlaced_);
        return;
    }
    if (!lastPicturePts_) {
        ReadAheadPictures(picturetimeline::kPicturesFirstWeighed + 1);
        if (BringFirstIntoLine(pending_, intervalUs_)) LogRetimed();
        return;
    }
    // A picture in line with its predecessor keeps its stamp and costs no reading ahead.
    if (!FarOutOfLine(pending_.front().pts, *lastPicturePts_, 1, intervalUs_)) return;
    // One more than the look-ahead, because the picture being placed is itself in the queue.
    // Whether the file ended is passed on, since fewer pictures may then follow.
    const bool ended = ReadAheadPictures(kPicturesLookedAhead + 1);
    if (BringIntoLine(pending_, *lastPicturePts_, intervalUs_, ended)) LogRetimed();
}

void ChannelReader::LogRetimed() {
    if (retimeLogged_) return;
    retimeLogged_ = true;
    CLog::Write(CLog::GetInstance(), 2, "%s: pictures stamped far off their neighbours' pace are shown at that pace",
                module_.fileName.c_str());
}

// Drops everything tied to the old position, including errors not yet reported. The rate, the
// interval and the first picture's placed time belong to the whole file and are kept. After a jump
// into the middle the picture's number is unknown, so picturesPlaced_ becomes empty instead of 0.
void ChannelReader::ForgetPace(bool fromBeginning) {
    pending_.clear();
    errorsBefore_.clear();
    errorsAfterPending_ = 0;
    settled_.clear();
    pendingPictures_ = 0;
    pendingBytes_ = 0;
    lastPicturePts_.reset();
    if (fromBeginning)
        picturesPlaced_ = 0;
    else
        picturesPlaced_.reset();
}

bool ChannelReader::ModuleSeekBegin() {
    // Runs before the module is asked, so the queued frames are gone even when the seek then
    // fails.
    ForgetPace(true);
    if (!module_.api.ZIDERO_FESeekBegin) return false;
    return module_.Call("ZIDERO_FESeekBegin", 1, [&] { return module_.api.ZIDERO_FESeekBegin(handle_); }) == 0;
}

bool ChannelReader::ModuleSeekKeyFrame(uint64_t pts) {
    ForgetPace(false);
    if (!module_.api.ZIDERO_FESeekIFrame) return false;
    return module_.Call("ZIDERO_FESeekIFrame", 1, [&] { return module_.api.ZIDERO_FESeekIFrame(handle_, pts); }) == 0;
}

bool ChannelReader::SeekBegin() { return ModuleSeekBegin(); }

// Collects frames in `kept`, starting over at each key picture at or before the target. With key
// pictures at 0, 2,000,000 and 4,000,000 and a target of 3,000,000, the one at 2,000,000 clears
// what came before, and reading ends at the first picture at or past 3,000,000. Frames before the
// first key picture are dropped. A file that ends before the target still gives true, with what
// was kept until then.
bool ChannelReader::SettleAt(uint64_t pts, bool fromBeginning) {
    std::deque<MediaFrame> kept;
    bool keySeen = false;
    int errorsInRow = 0;
    for (;;) {
        MediaFrame frame;
        const ReadStatus status = ReadPlaced(frame);
        if (status == ReadStatus::Error && ++errorsInRow < kReadErrorsAhead) continue;
        if (status != ReadStatus::Frame) break;
        // Only failures in a row count, so scattered bad frames do not end the seek.
        errorsInRow = 0;
        if (frame.kind == MediaFrame::Kind::Video) {
            // A key picture after the target does not clear the list once an earlier one is held;
            // it is simply the picture that reaches the target. As the first key picture it is
            // accepted only when reading from the beginning, where nothing earlier exists.
            if (frame.key && (frame.pts <= pts || !keySeen)) {
                if (frame.pts > pts && !fromBeginning) return false;
                keySeen = true;
                kept.clear();
            }
            if (!keySeen) continue;
            const bool reached = frame.pts >= pts;
            kept.push_back(std::move(frame));
            if (reached) break;
            continue;
        }
        if (keySeen) kept.push_back(std::move(frame));
    }
    // What is read ahead past the target stays queued, after what is kept.
    settled_ = std::move(kept);
    return true;
}

// Tries the module's own seek at growing distances before the target, then falls back to reading
// from the beginning. For a target 10,000,000 µs after the first picture it asks for 0, 1, 2, 4
// and 8 million µs back; 16 million would reach past the start, so the loop ends there. Pictures
// placed by the pace skip the loop, since their times depend on counting from the first picture.
bool ChannelReader::SeekKeyFrame(uint64_t pts) {
    const uint64_t first = placedFirstPts_ ? *placedFirstPts_ : fileInfo_.firstPts;
    if (!placedByPace_ && module_.api.ZIDERO_FESeekIFrame) {
        // The module's seek goes by the stamps: at the target, then further
        // back while the key picture it lands on is placed after it.
        for (uint64_t backUs = 0;; backUs = backUs == 0 ? kFirstSeekBackUs : 2 * backUs) {
            // Also keeps `pts - backUs` from wrapping below zero, as these are unsigned values.
            if (pts <= first || pts - first <= backUs) break;
            if (!ModuleSeekKeyFrame(pts - backUs)) {
                // Only a refusal at the target itself counts as "cannot seek"; one further back
                // leaves the reading from the beginning still to try.
                if (backUs == 0) return false;  // the module cannot seek
                break;
            }
            if (SettleAt(pts, false)) return true;
        }
    } else if (!placedByPace_) {
        ForgetPace(false);
        return false;
    }
    // From the beginning: a time before the first key picture, pictures
    // placed by the pace alone, or a module seek that never lands early.
    if (!ModuleSeekBegin()) return false;
    return SettleAt(pts, true);
}

bool ChannelReader::SeekKeyFrameAndGetPts(uint64_t pts, uint64_t& keyPts) {
    if (!SeekKeyFrame(pts)) return false;
    // SettleAt starts its list with the key picture, so the first video frame found is that one.
    // The list is only looked at, and the next Read still hands the frame out. `keyPts` is left
    // alone when no picture was kept.
    for (const MediaFrame& frame : settled_)
        if (frame.kind == MediaFrame::Kind::Video) {
            keyPts = frame.pts;
            return true;
        }
    return false;
}

}  // namespace zentho
