/*
 * Loads a recording and keeps only its video frames, as packets numbered from 0 in file order.
 * That numbering lets a picture index serve both as position in the vector and as pts, which the
 * search for a key picture relies on.
 */
#include "bench/playback_bench/memory_stream.h"

#include <cstring>
#include <stdexcept>

#include "tests/plugins/avsrc_test/tst_format.h"

namespace playbackbench {

int MemoryStream::KeyPictureBefore(int picture) const {
    // `picture` must be below the packet count. With keys at 0 and 50, 73 walks back to 50; index
    // 0 is returned without looking at its flag.
    for (int index = picture; index > 0; --index) {
        if (packets[static_cast<size_t>(index)]->flags & AV_PKT_FLAG_KEY) return index;
    }
    return 0;
}

MemoryStream ReadMemoryStream(const std::string& path) {
    std::vector<uint8_t> bytes;
    TstHeader header;
    size_t framesAt = 0;
    if (!ReadRecordingFile(path.c_str(), bytes) || !ParseTstHeader(bytes.data(), bytes.size(), header, framesAt))
        throw std::runtime_error("not a test recording: " + path);
    MemoryStream stream;
    for (const TstFrameEntry& frame : IndexTstFrames(bytes.data(), bytes.size(), framesAt)) {
        if (frame.type != ZIDERO_FRAME_KEY_VIDEO && frame.type != ZIDERO_FRAME_VIDEO) continue;
        zentho::AVPacketPtr packet = zentho::NewPacket();
        // av_new_packet also allocates the zeroed padding that decoders may read past the data.
        if (!packet || av_new_packet(packet.get(), static_cast<int>(frame.size)) < 0)
            throw std::runtime_error("out of memory reading " + path);
        memcpy(packet->data, bytes.data() + frame.offset, frame.size);
        packet->pts = packet->dts = static_cast<int64_t>(stream.packets.size());
        if (frame.type == ZIDERO_FRAME_KEY_VIDEO) packet->flags |= AV_PKT_FLAG_KEY;
        stream.packets.push_back(std::move(packet));
    }
    if (stream.packets.empty()) throw std::runtime_error("no video in " + path);
    return stream;
}

}  // namespace playbackbench
