// The video packets of one recording, read into memory before anything is
// timed, for the libavcodec baseline.
#pragma once

#include <string>
#include <vector>

#include "outside/zentho/media/av_pointers.h"

namespace playbackbench {

// Packets in file order; each packet's pts is its picture index, key
// pictures carry AV_PKT_FLAG_KEY.
struct MemoryStream {
    std::vector<zentho::AVPacketPtr> packets;

    // The index of the key picture at or before `picture`.
    int KeyPictureBefore(int picture) const;
};

// Throws std::runtime_error when the file does not read as a test recording.
MemoryStream ReadMemoryStream(const std::string& path);

}  // namespace playbackbench
