// Arbitrary bytes as an ASF file read from memory: open, file information,
// every frame, then seeks and key-frame steps both ways. Every frame handed
// out must be whole and owned by the caller.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "outside/asfex/asf_reader.h"
#include "outside/asfex/asfex.h"
#include "platform/core/random_access_source.h"

namespace {

constexpr int kMaxFrames = 100000;

// Every byte handed out is read into it, so that the sanitizers see a
// block that is not whole.
volatile uint8_t touched;

void Check(bool condition) {
    if (!condition) std::abort();
}

void Touch(const uint8_t* bytes, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) touched = bytes[i];
}

void Take(AsfFrame& frame) {
    Check(frame.data != nullptr && frame.length > 0);
    Check(frame.keyFrame == 0 || frame.keyFrame == 1);
    Touch(frame.data, frame.length);
    ASF_FreeFrame(&frame);
    Check(frame.data == nullptr);
}

void Expect(int result, AsfFrame& frame) {
    if (result == 0) {
        Take(frame);
    } else {
        Check(result == ASF_E_EOF && frame.data == nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<AsfReader> reader;
    if (AsfReader::Open(core::RandomAccessSource::FromBytes(std::vector<uint8_t>(data, data + size)), reader) != 0)
        return 0;
    const AsfFileInfo& info = reader->FileInfo();
    Touch(info.headerBlock, info.headerLength);

    AsfFrame frame{};
    int frames = 0;
    while (frames < kMaxFrames && reader->ReadFrame(frame) == 0) {
        Take(frame);
        ++frames;
    }
    Check(frames == kMaxFrames || reader->ReadFrame(frame) == ASF_E_EOF);

    Check(reader->SeekFrame(0, 0) == 0);
    Expect(reader->ForwardKeyFrame(frame), frame);
    Expect(reader->ForwardKeyFrame(frame), frame);
    Expect(reader->BackwardKeyFrame(frame), frame);
    Check(reader->SeekFrame(info.videoStream, uint64_t{ASF_PREROLL_MS} + 1000) == 0);
    Expect(reader->ReadFrame(frame), frame);
    Expect(reader->BackwardKeyFrame(frame), frame);
    reader->SeekEnd();
    Expect(reader->BackwardKeyFrame(frame), frame);
    Expect(reader->BackwardKeyFrame(frame), frame);
    Expect(reader->ReadFrame(frame), frame);
    Check(reader->SeekFrame(0, UINT32_MAX) == 0);
    Expect(reader->ReadFrame(frame), frame);
    return 0;
}
