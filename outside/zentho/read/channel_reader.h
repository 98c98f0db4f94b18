// One reader handle of a media-source module, and the frames read from it.
// A reader is used by one thread at a time; every module call goes through
// the module's exception barrier.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside/zentho/host/loaded_module.h"
#include "outside/zentho/media/audio_format.h"
#include "outside/zentho/media/av_pointers.h"
#include "media_source/zidero.h"

namespace zentho {

// One frame read, copied out of the module's buffer at once (the module's
// buffer is valid only until its next call). A picture whose time strays far
// from its neighbours' pace is handed out at that pace (picture_times.h).
struct MediaFrame {
    enum class Kind { Video, Audio, Info };
    Kind kind = Kind::Video;
    uint64_t pts = 0;           // the reader's own time base, µs
    bool key = false;           // a video key frame
    AVPacketPtr packet;         // Video and Audio: a ref-counted copy with pts and the key flag
    std::vector<uint8_t> info;  // Info: the record's bytes as read, not checked
};

// What the module says of the video, when it exports ZIDERO_FEGetVideoParam.
struct VideoParameters {
    int width = 0;
    int height = 0;
    double frameRate = 0;  // frames per second
    std::string codec;
};

class ChannelReader {
public:
    // Opens channel `channel` of `path` (ZIDERO_FEOpenFile with checkKey 1)
    // and reads what the reader tells of the file. 0 opened (`out` set), 1
    // failed, 2 protected and no key fits.
    static int Open(LoadedModule& module, const std::string& path, int channel, const ZIDERO_KEY* keys,
                    int keyCount, std::unique_ptr<ChannelReader>& out);
    ~ChannelReader();  // ZIDERO_FECloseFile
    ChannelReader(const ChannelReader&) = delete;
    ChannelReader& operator=(const ChannelReader&) = delete;

    const ZIDERO_FILE_INFO& FileInfo() const { return fileInfo_; }
    // False when the module does not tell.
    bool VideoParam(VideoParameters& out) const;
    // The rate the pictures come at: the module's when a camera could record
    // it and the pictures' times bear it out, else what the times show. The
    // first call reads a few pictures ahead (handed out later as read).
    double FrameRate();
    int64_t FrameIntervalUs();
    bool TerminalInfo(ZIDERO_TERMINAL_INFO& out) const;
    bool IONames(ZIDERO_IO_NAME& out) const;
    // The recorder's header block (ZIDERO_FEGetVideoHead), copied at the
    // open; empty when the module tells none.
    const std::vector<uint8_t>& VideoHead() const { return videoHead_; }
    // ZIDERO_HasGPS != 0: the file may hold information frames.
    bool MayCarryInfo() const { return mayCarryInfo_; }
    // How the sound is coded (None without ZIDERO_FEGetWaveFormat), and the
    // audio type the reader named.
    const AudioFormat& Audio() const { return audio_; }
    int AudioType() const { return audioType_; }
    // ZIDERO_HasWaterMark != 0: key frames may carry the module's mark.
    bool MayCarryWatermark() const { return mayCarryWatermark_; }
    // Who the watermark key belongs to; empty when not told. The key itself
    // is never kept.
    const std::string& WatermarkUser() const { return watermarkUser_; }
    // ZIDERO_CheckWaterMark of a key frame as read: true when it carries the
    // mark; false also when the module cannot tell.
    bool Watermarked(const AVPacket& keyFrame) const;

    enum class ReadStatus { Frame, End, Error };
    // The next frame. End: the module has no more (end of file, or an error
    // it does not tell apart). Error: the module threw or handed out a frame
    // that cannot be right (unknown type, no bytes for its size, over
    // kMaxFrameBytes); reading on may still work.
    ReadStatus Read(MediaFrame& out);

    // The largest frame accepted, far above any real video frame.
    static constexpr uint32_t kMaxFrameBytes = 32u << 20;
    // What the watermark key and user are read into: above the 16 and 32
    // bytes the modules fill.
    static constexpr size_t kWatermarkFieldSize = 64;

    // Back to the first frame. False when the module cannot.
    bool SeekBegin();
    // The next read gives the key frame at or before `pts` (the first key
    // frame when `pts` is earlier). False when the module cannot.
    bool SeekKeyFrame(uint64_t pts);
    // As SeekKeyFrame, also giving the pts of that key frame.
    bool SeekKeyFrameAndGetPts(uint64_t pts, uint64_t& keyPts);

private:
    ChannelReader(const LoadedModule& module, void* handle);
    void ReadWatermarkInfo();
    void ReadAudioFormat();
    // One ZIDERO_FEReadFrame; queues what it hands out.
    ReadStatus ReadFromModule();
    // Reads on until `pictures` pictures are queued; true when the module
    // ended first, false when they are there or too many frames or bytes
    // came without.
    bool ReadAheadPictures(int pictures);
    // The queued picture next out given its neighbours' pace when its time
    // strays far from it.
    void KeepNextPictureInLine();
    void LogRetimed();
    // A seek (to `targetPts` when known): the pictures after it have no
    // neighbours yet.
    void ForgetPace(std::optional<uint64_t> targetPts = std::nullopt);

    const LoadedModule& module_;
    void* handle_;
    ZIDERO_FILE_INFO fileInfo_{};
    bool hasVideoParam_ = false;
    VideoParameters videoParam_;
    bool hasTerminalInfo_ = false;
    ZIDERO_TERMINAL_INFO terminalInfo_{};
    bool hasIONames_ = false;
    ZIDERO_IO_NAME ioNames_{};
    std::vector<uint8_t> videoHead_;
    bool mayCarryInfo_ = false;
    bool mayCarryWatermark_ = false;
    AudioFormat audio_;
    int audioType_ = -1;
    std::string watermarkUser_;
    std::deque<MediaFrame> pending_;  // read from the module, not yet handed out
    std::optional<double> frameRate_;  // FrameRate's answer, once known
    std::optional<uint64_t> lastPicturePts_;  // of the last picture handed out since the last seek
    std::optional<uint64_t> seekTargetPts_;   // of the last seek, until a picture is handed out
    bool retimeLogged_ = false;
};

}  // namespace zentho
