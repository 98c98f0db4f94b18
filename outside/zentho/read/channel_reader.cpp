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
constexpr int kMostFramesReadAhead = 200;
constexpr size_t kMostBytesReadAhead = ChannelReader::kMaxFrameBytes;

// A copy of one frame the module handed out, or false when it cannot be right.
bool CopyFrame(const ZIDERO_FRAME& frame, MediaFrame& out) {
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

        std::unique_ptr<ChannelReader> reader(new ChannelReader(module, handle));
        const MediaSourceApi& api = module.api;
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
        out = std::move(reader);
        return 0;
    });
}

// ZIDERO_GetWaterMarkKeyUser takes no sizes and always answers 1: it gets
// buffers larger than any module fills, and the key is wiped unread.
void ChannelReader::ReadWatermarkInfo() {
    const MediaSourceApi& api = module_.api;
    if (!api.ZIDERO_HasWaterMark || !api.ZIDERO_CheckWaterMark) return;
    mayCarryWatermark_ =
        module_.Call("ZIDERO_HasWaterMark", 0, [&] { return api.ZIDERO_HasWaterMark(handle_); }) != 0;
    if (!mayCarryWatermark_ || !api.ZIDERO_GetWaterMarkKeyUser) return;
    char key[kWatermarkFieldSize] = {};
    char user[kWatermarkFieldSize] = {};
    module_.Call("ZIDERO_GetWaterMarkKeyUser", 1, [&] { return api.ZIDERO_GetWaterMarkKeyUser(handle_, key, user); });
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

ChannelReader::ReadStatus ChannelReader::ReadFromModule() {
    ZIDERO_FRAME frame{};
    ZIDERO_FRAME info{};
    const int result = module_.Call("ZIDERO_FEReadFrame", kThrew,
                                    [&] { return module_.api.ZIDERO_FEReadFrame(handle_, &frame, &info); });
    if (result == kThrew) return ReadStatus::Error;
    if (result != 0) return ReadStatus::End;

    MediaFrame copy;
    if (!CopyFrame(frame, copy)) {
        LogBadFrame(module_, frame);
        return ReadStatus::Error;
    }
    pending_.push_back(std::move(copy));
    // An information frame carried inside the video chunk comes after it.
    if (info.data != nullptr && info.size != 0) {
        info.type = ZIDERO_FRAME_INFO;
        MediaFrame carried;
        if (!CopyFrame(info, carried)) {
            LogBadFrame(module_, info);
            return ReadStatus::Error;
        }
        pending_.push_back(std::move(carried));
    }
    return ReadStatus::Frame;
}

ChannelReader::ReadStatus ChannelReader::Read(MediaFrame& out) {
    if (pending_.empty()) {
        const ReadStatus status = ReadFromModule();
        if (status != ReadStatus::Frame) return status;
    }
    if (pending_.front().kind == MediaFrame::Kind::Video) KeepNextPictureInLine();
    out = std::move(pending_.front());
    pending_.pop_front();
    if (out.kind == MediaFrame::Kind::Video) {
        lastPicturePts_ = out.pts;
        seekTargetPts_.reset();
    }
    return ReadStatus::Frame;
}

bool ChannelReader::ReadAheadPictures(int pictures) {
    for (int read = 0;; ++read) {
        int queued = 0;
        size_t bytes = 0;
        for (const MediaFrame& frame : pending_) {
            queued += frame.kind == MediaFrame::Kind::Video ? 1 : 0;
            bytes += frame.packet ? static_cast<size_t>(frame.packet->size) : frame.info.size();
        }
        if (queued >= pictures || read == kMostFramesReadAhead || bytes > kMostBytesReadAhead) return false;
        if (ReadFromModule() == ReadStatus::End) return true;
    }
}

double ChannelReader::FrameRate() {
    if (frameRate_) return *frameRate_;
    ReadAheadPictures(kPicturesMeasured);
    std::vector<uint64_t> times;
    for (const MediaFrame& frame : pending_)
        if (frame.kind == MediaFrame::Kind::Video) times.push_back(frame.pts);
    const std::optional<double> measured = FrameRateOfTimes(times);
    const double told = hasVideoParam_ ? videoParam_.frameRate : 0;
    frameRate_ = TrustedFrameRate(told, measured, SteadyTimes(times));
    if (hasVideoParam_ && *frameRate_ != told)
        CLog::Write(CLog::GetInstance(), 2, "%s tells %g pictures a second; their times give %g, which is taken",
                    module_.fileName.c_str(), told, *frameRate_);
    return *frameRate_;
}

int64_t ChannelReader::FrameIntervalUs() { return std::llround(1e6 / FrameRate()); }

void ChannelReader::KeepNextPictureInLine() {
    if (!lastPicturePts_ && !seekTargetPts_) return;
    const int64_t intervalUs = FrameIntervalUs();  // may read ahead
    if (!lastPicturePts_) {
        // The first picture after a seek far from where it was sent is
        // weighed against the pictures after it.
        if (!FarOutOfLine(pending_.front().pts, *seekTargetPts_, 0, intervalUs)) return;
        ReadAheadPictures(3);
        if (BringFirstIntoLine(pending_, intervalUs)) LogRetimed();
        return;
    }
    if (!FarOutOfLine(pending_.front().pts, *lastPicturePts_, 1, intervalUs)) return;
    const bool ended = ReadAheadPictures(kPicturesLookedAhead + 1);
    if (BringIntoLine(pending_, *lastPicturePts_, intervalUs, ended)) LogRetimed();
}

void ChannelReader::LogRetimed() {
    if (retimeLogged_) return;
    retimeLogged_ = true;
    CLog::Write(CLog::GetInstance(), 2, "%s: pictures stamped far off their neighbours' pace are shown at that pace",
                module_.fileName.c_str());
}

void ChannelReader::ForgetPace(std::optional<uint64_t> targetPts) {
    pending_.clear();
    lastPicturePts_.reset();
    seekTargetPts_ = targetPts;
}

bool ChannelReader::SeekBegin() {
    ForgetPace();
    if (!module_.api.ZIDERO_FESeekBegin) return false;
    return module_.Call("ZIDERO_FESeekBegin", 1, [&] { return module_.api.ZIDERO_FESeekBegin(handle_); }) == 0;
}

bool ChannelReader::SeekKeyFrame(uint64_t pts) {
    ForgetPace(pts);
    if (!module_.api.ZIDERO_FESeekIFrame) return false;
    return module_.Call("ZIDERO_FESeekIFrame", 1, [&] { return module_.api.ZIDERO_FESeekIFrame(handle_, pts); }) == 0;
}

bool ChannelReader::SeekKeyFrameAndGetPts(uint64_t pts, uint64_t& keyPts) {
    if (module_.api.ZIDERO_FESeekIFrameAndGetPts) {
        ForgetPace(pts);
        // The export gives 1 for a failure.
        const uint64_t found = module_.Call("ZIDERO_FESeekIFrameAndGetPts", uint64_t{1}, [&] {
            return module_.api.ZIDERO_FESeekIFrameAndGetPts(handle_, pts);
        });
        if (found == 1) return false;
        keyPts = found;
        return true;
    }
    // Without the export: seek, and read the key frame ahead to learn its pts.
    if (!SeekKeyFrame(pts) || ReadFromModule() != ReadStatus::Frame) return false;
    keyPts = pending_.front().pts;
    return true;
}

}  // namespace zentho
