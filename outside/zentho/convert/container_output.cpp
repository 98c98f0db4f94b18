#include "outside/zentho/convert/container_output.h"

#include <cstring>

namespace zentho {

ContainerOutput::ContainerOutput(std::string path, const char* format, std::optional<AudioFormat> sound,
                                 ContainerTexts texts, SoundTrack::StopCheck stopped)
    : path_(std::move(path)),
      format_(format),
      soundFormat_(sound),
      texts_(std::move(texts)),
      stopped_(std::move(stopped)) {}

bool ContainerOutput::Open(const VideoTrack& video, const std::vector<uint8_t>& firstSound, int64_t) {
    // A sound that cannot go in ends the conversion (logged) rather than
    // leaving a file without it.
    if (soundFormat_ && std::strcmp(format_, "mp4") == 0) {
        sound_ = SoundTrack::ForMp4(*soundFormat_, stopped_);
        if (!sound_) return false;
    }
    // An AVI's sound track is described as coded: the first frame may tell
    // its rate. No frame in reach: the range has no sound.
    if (soundFormat_ && std::strcmp(format_, "avi") == 0 && !firstSound.empty()) {
        sound_ = SoundTrack::ForAvi(*soundFormat_, firstSound);
        if (!sound_) return false;
    }
    return muxer_.Open(path_, format_, video, sound_ ? &sound_->Parameters() : nullptr, texts_.comment,
                       texts_.artist);
}

bool ContainerOutput::WriteVideo(const AVPacket& packet, bool, int64_t timeUs) {
    return muxer_.WriteVideo(packet, timeUs);
}

bool ContainerOutput::WriteSound(const uint8_t* data, size_t size, int64_t timeUs) {
    return !sound_ || sound_->Write(muxer_, data, size, timeUs);
}

bool ContainerOutput::Finish() { return (!sound_ || sound_->Finish(muxer_)) && muxer_.Finish(); }

}  // namespace zentho
