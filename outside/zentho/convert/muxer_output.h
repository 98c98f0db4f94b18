// A file written by libavformat's MP4 or AVI muxer from H.264 packets as
// read (Annex B) or MPEG-4 packets, with the container's "comment" and "artist" texts.
// The first failure of a write is logged with its reason (a full disk says so).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outside/zentho/convert/presentation_order.h"
#include "outside/zentho/media/av_pointers.h"

struct AVFormatContext;
struct AVStream;

namespace zentho {

// The muxer of an output extension (".mp4", ".avi"); null for one not
// written here.
const char* MuxerFormatOf(const std::string& extension);

struct VideoTrack {
    AVCodecID codec = AV_CODEC_ID_H264;
    int width = 0;
    int height = 0;
    double frameRate = 25;
    // The track's header: for H.264 the Annex B SPS and PPS of the first key
    // frame.
    std::vector<uint8_t> parameterSets;
};

class MuxerOutput {
public:
    MuxerOutput() = default;
    ~MuxerOutput();  // an unfinished file is closed as it stands
    MuxerOutput(const MuxerOutput&) = delete;
    MuxerOutput& operator=(const MuxerOutput&) = delete;

    // Opens `path`, muxed as `format` ("mp4" or "avi"), with a sound track
    // of `audio` unless null (one tick a sample), and writes the header.
    // False on failure.
    bool Open(const std::string& path, const char* format, const VideoTrack& video, const AVCodecParameters* audio,
              const std::string& comment, const std::string& artist);
    // One video packet at `timeUs` from the output start, in decoding order.
    // An MP4 file presents H.264 pictures in display order
    // (presentation_order.h), so its packets go out some pictures later.
    bool WriteVideo(const AVPacket& packet, int64_t timeUs);
    // One sound packet, its times in `timeBase`.
    bool WriteAudio(const AVPacket& packet, AVRational timeBase);
    // Writes the trailer and closes the file.
    bool Finish();

private:
    void CloseFile();
    // True when `result` is not a failure; else logs the first failure.
    bool Succeeded(int result, const char* step);
    bool WriteTimed(const AVPacket& packet, int64_t decodeUs, int64_t presentUs);
    // The packets the presentation order lets go.
    bool WriteOrdered();

    std::string path_;
    bool failureLogged_ = false;
    AVFormatContext* context_ = nullptr;
    AVStream* video_ = nullptr;
    AVStream* audio_ = nullptr;
    int64_t frameUs_ = 40000;
    int64_t lastDts_ = INT64_MIN;
    std::unique_ptr<PresentationOrder> order_;  // MP4 with H.264 only
};

}  // namespace zentho
