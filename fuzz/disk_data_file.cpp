// A recorder data file from arbitrary bytes, opened from memory, positioned
// by a time and by key-frame steps taken from the input's tail, then read
// chunk by chunk into a buffer of the largest payload size.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/random_access_source.h"
#include "backends/disk_index/rec_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t timeUs = 0;
    int16_t forward = 1;
    int16_t back = 1;
    if (size >= 12) {
        std::memcpy(&timeUs, data + size - 12, 8);
        std::memcpy(&forward, data + size - 4, 2);
        std::memcpy(&back, data + size - 2, 2);
    }
    CRecReader reader;
    if (!reader.OpenSource(core::RandomAccessSource::FromBytes(std::vector<uint8_t>(data, data + size))))
        return 0;
    reader.SeekTime(timeUs);
    reader.Seek(CRecReader::kKeysForward, forward);
    reader.Seek(CRecReader::kKeysBack, back);
    reader.Seek(CRecReader::kNextVideo, 2);
    reader.Seek(CRecReader::kPrevVideo, 1);

    static std::vector<uint8_t> buffer(kDiskvalePayloadMax);
    _frame_info_av frame{};
    frame.payload = buffer.data();
    for (int reads = 0; reads < 10'000; ++reads) {
        reader.ReadFrameData(frame);
        if (reader.NextChunk() != 0) break;
    }
    return 0;
}
