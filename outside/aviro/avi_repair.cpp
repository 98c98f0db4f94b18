/*
 * Copies a recording into a new AviOutput for the same path: first the video and audio
 * descriptions, then the extended header, then the frames in reading order. A single result
 * carries the first failure through these steps, and each later step runs only while it is 0.
 */
#include "outside/aviro/avi_repair.h"

#include <cstring>
#include <memory>
#include <vector>

#include "outside/aviro/avi_context.h"
#include "outside/aviro/avi_error.h"
#include "outside/aviro/avi_frame_cursor.h"
#include "outside/aviro/avi_output.h"

namespace {

struct ContextCloser {
    void operator()(AviContext* context) const { AviClose(context); }
};

// The recorder's extended header as the file carries it: the header block
// itself or its "07hd" chunk.
bool CopyHead(AviContext& context, AviOutput& output) {
    AviHeaderInfo info;
    // Without a buffer this call only asks for the length. A result of 1, a header announced but
    // missing, is let through here; the second call must return exactly 0.
    if (AviReadExtHeader(&context, &info, nullptr, 0, nullptr) < 0) return false;
    if (info.extHeaderLength == 0) return true;
    std::vector<uint8_t> head(info.extHeaderLength);
    if (AviReadExtHeader(&context, &info, head.data(), head.size(), nullptr) != 0) return false;
    return output.WriteHead(head.data(), static_cast<uint32_t>(head.size())) == 0;
}

}  // namespace

int AviRepairFile(const char* path) {
    AviOpenOptions options;
    std::unique_ptr<AviContext, ContextCloser> context(path == nullptr ? nullptr : AviOpenRead(path, options));
    if (context == nullptr) return aviro::LastError();
    AviOutputOptions outputOptions;
    outputOptions.finishCode = 1;
    // A block that does not begin with the marker is itself the header, so the new file keeps it
    // inline too; a block shorter than the marker cannot announce a chunk.
    const bool inlineHead = context->blockLength > 0 && context->blockLength <= aviro::kBlockSize &&
                            !(context->blockLength >= aviro::kExtendMarkerLength &&
                              memcmp(context->headerBlock, aviro::kExtendMarker, aviro::kExtendMarkerLength) == 0);
    outputOptions.inlineShortHead = inlineHead;
    std::unique_ptr<AviOutput> output = AviOutput::Create(path, outputOptions);
    if (output == nullptr) return aviro::LastError();
    int result = output->SetVideo(context->width, context->height, context->frameRate,
                                  reinterpret_cast<const char*>(&context->codec));
    if (result == 0 && !context->audio.empty()) {
        const AviAudioTrack& track = context->audio.front();
        result = output->SetAudio(track.channels, track.sampleRate, track.bits, track.formatTag, track.bitRate);
    }
    if (result == 0 && !CopyHead(*context, *output)) result = kAviErrRead;
    AviFrameCursor cursor(*context);
    std::vector<uint8_t> buffer(512000);
    AviFrameHead head;
    while (result == 0) {
        const int length = cursor.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), head);
        if (length == 0) break;
        if (length < 0) {
            result = kAviErrRead;
            break;
        }
        // Relies on the cursor not having moved past a frame that did not fit: one of 600000 bytes
        // grows the buffer from 512000 and is read again on the next pass.
        if (static_cast<size_t>(length) > buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            continue;
        }
        // CopyHead has already written it, ahead of the first frame.
        if (head.type == kAviFrameExtHeader) continue;
        result = output->WriteFrame(buffer.data(), head.size, head.type, head.key != 0, head.time);
    }
    if (result != 0) return result;  // the output's destructor removes it
    // Closes the source before Finish puts the new file in its place.
    context.reset();
    return output->Finish();
}
