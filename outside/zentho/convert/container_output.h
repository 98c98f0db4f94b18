// A converted MP4 or AVI written by libavformat: the video as given, the
// sound as its sound track makes it (AAC for MP4, copied for AVI), and the
// container's "comment" and "artist" texts. A sound that cannot go in fails
// Open (logged) rather than leaving a silent file. Information frames have
// no place in it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "outside/zentho/convert/convert_output.h"
#include "outside/zentho/convert/sound_track.h"
#include "outside/zentho/media/audio_format.h"

namespace zentho {

struct ContainerTexts {
    std::string comment;
    std::string artist;
};

class ContainerOutput final : public ConvertOutput {
public:
    // `format` "mp4" or "avi"; `sound` the coding of the sound to take,
    // none for a silent output; `stopped` tells a long silence to stop.
    ContainerOutput(std::string path, const char* format, std::optional<AudioFormat> sound, ContainerTexts texts,
                    SoundTrack::StopCheck stopped = {});

    bool Open(const VideoTrack& video, const std::vector<uint8_t>& firstSound, int64_t startGroupUs) override;
    bool WriteVideo(const AVPacket& packet, bool key, int64_t timeUs) override;
    bool WriteSound(const uint8_t* data, size_t size, int64_t timeUs) override;
    bool WriteInfo(const std::vector<uint8_t>&, int64_t) override { return true; }
    bool TakesInfo() const override { return false; }
    bool Finish() override;

private:
    std::string path_;
    const char* format_;
    std::optional<AudioFormat> soundFormat_;
    ContainerTexts texts_;
    SoundTrack::StopCheck stopped_;
    MuxerOutput muxer_;
    std::unique_ptr<SoundTrack> sound_;
};

}  // namespace zentho
