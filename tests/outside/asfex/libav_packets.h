// What the reference demuxer, libavformat, reads from a file: its packets
// with parsing switched off, so each packet is one media object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace asftest {

struct LibavPacket {
    int streamId = 0;  // the container's stream number
    // The presentation time, or the decoding time where libavformat leaves
    // that unset (H.264 read without parsing): the file's time either way.
    int64_t timeMs = 0;
    std::vector<uint8_t> bytes;
    bool keyFrame = false;
};

struct LibavRead {
    bool opened = false;
    std::vector<LibavPacket> packets;
};

LibavRead ReadWithLibav(const std::string& path);

}  // namespace asftest
