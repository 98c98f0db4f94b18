/*
 * Walks a frame block by block, appending each payload without its head to the caller's buffer,
 * and stops at the first head that does not hold up.
 */
#include "outside/zentho/audio_block_splitter.h"

#include "platform/core/byte_reader.h"

namespace zentho {

void SplitAudioBlocks(const uint8_t* frame, size_t size, std::vector<uint8_t>& payload, size_t& firstBlockBytes) {
    firstBlockBytes = 0;
    if (frame == nullptr) return;
    core::ByteReader reader(frame, size);
    bool first = true;
    while (reader.Remaining() >= kAudioBlockHeadBytes) {
        uint8_t head[kAudioBlockHeadBytes];
        if (!reader.ReadBytes(head, sizeof head) || head[0] != 0x00 || head[1] != 0x01 || head[3] != 0x00) return;
        // Head 00 01 14 00 announces 0x14 = 20 words, so 40 bytes; 510 is the most.
        const size_t bytes = size_t{head[2]} * 2;
        if (bytes > reader.Remaining()) return;
        const uint8_t* block = frame + reader.Position();
        payload.insert(payload.end(), block, block + bytes);
        if (first) firstBlockBytes = bytes;
        first = false;
        reader.Seek(reader.Position() + bytes);
    }
}

}  // namespace zentho
