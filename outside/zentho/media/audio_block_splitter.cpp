/*
 * Walks a G.726 frame from head to head to gather the bare payloads, and judges from the first
 * head alone whether a stream comes in blocks and at what rate.
 */
#include "outside/zentho/media/audio_block_splitter.h"

#include "platform/core/byte_reader.h"

namespace zentho {

namespace {

bool IsBlockHead(const uint8_t* head) { return head[0] == 0x00 && head[1] == 0x01 && head[3] == 0x00; }

}  // namespace

void SplitAudioBlocks(const uint8_t* frame, size_t size, std::vector<uint8_t>& payload, size_t& firstBlockBytes) {
    firstBlockBytes = 0;
    if (frame == nullptr) return;
    core::ByteReader reader(frame, size);
    bool first = true;
    while (reader.Remaining() >= kAudioBlockHeadBytes) {
        uint8_t head[kAudioBlockHeadBytes];
        if (!reader.ReadBytes(head, sizeof head) || !IsBlockHead(head)) return;
        // The third head byte counts 16-bit words, so 0x28 (40) means 80 bytes. A count of 0
        // appends nothing, and the loop still moves on past the head.
        const size_t bytes = size_t{head[2]} * 2;
        if (bytes > reader.Remaining()) return;
        const uint8_t* block = frame + reader.Position();
        payload.insert(payload.end(), block, block + bytes);
        if (first) firstBlockBytes = bytes;
        first = false;
        reader.Seek(reader.Position() + bytes);
    }
}

G726Packing G726PackingOf(const AudioFormat& format, const uint8_t* frame, size_t size) {
    G726Packing packing;
    packing.blocks = frame != nullptr && size >= kAudioBlockHeadBytes && IsBlockHead(frame);
    packing.bitRate = format.g726BitRate;
    // A rate named by the format wins. The size counts only when the whole first block is there: a
    // head announcing 80 bytes needs a frame of at least 84 before it gives 16000.
    if (packing.bitRate == 0 && packing.blocks && kAudioBlockHeadBytes + size_t{frame[2]} * 2 <= size)
        packing.bitRate = G726BitRateOfBlock(size_t{frame[2]} * 2);
    return packing;
}

}  // namespace zentho
