/*
 * Reads a channel on to its first sound frame, queueing every frame it gets, that one included, so
 * the caller can still handle them all in reading order.
 */
#include "outside/zentho/convert/sound_read_ahead.h"

namespace zentho {

std::vector<uint8_t> ReadAheadToSound(ChannelReader& reader, std::deque<MediaFrame>& ahead) {
    for (int read = 0; read < kSoundReadAhead; ++read) {
        MediaFrame frame;
        const ChannelReader::ReadStatus status = reader.Read(frame);
        if (status == ChannelReader::ReadStatus::End) break;
        // A failed read still uses up one try, which bounds the loop.
        if (status == ChannelReader::ReadStatus::Error) continue;
        ahead.push_back(std::move(frame));
        const MediaFrame& kept = ahead.back();
        if (kept.kind == MediaFrame::Kind::Audio) return {kept.packet->data, kept.packet->data + kept.packet->size};
    }
    return {};
}

}  // namespace zentho
