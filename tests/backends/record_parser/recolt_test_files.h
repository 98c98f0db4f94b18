// Record files of the parser's tests and reads that give each frame back at
// once. The standard file: 50 numbered pictures at 25 per second (picture n
// at container time 10000 + 40 n), a key frame every 10, two audio frames
// after each picture and an information frame after pictures 0 and 25; its
// length is 2 s.
#pragma once

#include <cstdint>
#include <string>

#include "backends/record_parser/h264_stream_rder.h"
#include "tests/fixtures/rec_recordings/record_file_builder.h"

namespace recolttest {

inline constexpr uint64_t kFirstTimeMs = 10000;
inline constexpr uint64_t kPictureMs = 40;
inline constexpr uint64_t kEndTimeMs = 12000;

// Written once per process into the test home.
const std::string& StandardFile();
// A file of the spec, written under `name` into the test home.
std::string WriteRecordFile(const std::string& name, const recfixture::RecordFileSpec& spec);
// A file of the recorders' builder as it stands.
std::string WriteAsfFile(const std::string& name, const recfixture::RecordFileBuilder& builder);

// Picture number of a container time of the standard file.
int PictureAt(uint64_t timeMs);

// One frame as read, its bytes already given back.
struct FrameRead {
    int result = 0;
    uint32_t type = 0;
    uint64_t timeMs = 0;
    uint32_t length = 0;
    bool operator==(const FrameRead&) const = default;
};
FrameRead ReadOne(CH264Stream_Rder& reader);
// Through the exports: after GetNextFrame, GetNextIFrame or GetPrevIFrame.
using ParserRead = int (*)(int, void**, QAN_RP_FRAME_INFO*);
FrameRead ReadOne(int handle, ParserRead read = QAN_RP_GetNextFrame);

// The video frame of a picture, as the reader gives it.
FrameRead Picture(int number);

}  // namespace recolttest
