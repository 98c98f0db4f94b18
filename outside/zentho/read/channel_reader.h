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
// buffer is valid only until its next call). Pictures are handed out at
// their placed times (the time line of picture_times.h).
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
    // it and the pictures' times bear it out, else what the times show
    // (judged at the open from the first pictures, handed out later as read).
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

    // True when the first pictures' times carry no usable order: every
    // picture is placed by the pace in file order.
    bool PlacedByPace() const { return placedByPace_; }

    // Back to the first frame. False when the module cannot.
    bool SeekBegin();
    // The next read gives the key frame whose placed time is at or before
    // `pts` (the first key frame when `pts` is earlier), whatever its own
    // stamp says: the module's seek goes near, and reading on from there
    // places the pictures. False when the module cannot seek.
    bool SeekKeyFrame(uint64_t pts);
    // As SeekKeyFrame, also giving the placed pts of that key frame.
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
    bool ReadAheadPictures(size_t pictures);
    // At the open: the rate and whether the times carry a usable order,
    // from the first pictures (kept queued).
    void Judge();
    // The queued picture next out given its placed time.
    void PlaceNextPicture();
    // The next frame, placed, from what was read ahead or from the module.
    ReadStatus ReadPlaced(MediaFrame& out);
    void LogRetimed();
    // A seek: what was read ahead is dropped; the pictures after have no
    // neighbours yet (`fromBeginning`: they are the file's first).
    void ForgetPace(bool fromBeginning);
    bool ModuleSeekBegin();
    bool ModuleSeekKeyFrame(uint64_t pts);
    // Reads on from where a module seek left the reader until the first
    // picture placed at or after `pts`, keeping what follows the last key
    // picture placed at or before it, to be handed out next. False when the
    // first key picture read is placed after `pts` and the reader is not at
    // the file's beginning (the module's seek went too far).
    bool SettleAt(uint64_t pts, bool fromBeginning);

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
    std::deque<MediaFrame> pending_;  // read from the module, not yet placed
    std::deque<uint32_t> errorsBefore_;  // failed reads just before each of pending_
    uint32_t errorsAfterPending_ = 0;    // failed reads after the last of pending_
    std::deque<MediaFrame> settled_;  // placed by a seek, handed out before anything else
    size_t pendingPictures_ = 0;      // of pending_
    size_t pendingBytes_ = 0;         // of pending_
    std::optional<double> frameRate_;  // FrameRate's answer, once known
    int64_t intervalUs_ = 40'000;
    bool placedByPace_ = false;
    uint64_t paceBasePts_ = 0;                // placed by the pace: the first picture's time
    std::optional<uint64_t> placedFirstPts_;  // of the file's first picture
    std::optional<uint64_t> lastPicturePts_;  // of the last picture placed since the last seek
    std::optional<uint64_t> picturesPlaced_;  // since the beginning, when read from there
    bool retimeLogged_ = false;
};

}  // namespace zentho
