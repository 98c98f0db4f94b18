/*
 * Writes record files into the test home and reads frames back in a form that tests can compare
 * with ==. Files and expected pictures come from the same default builder spec, so what Picture
 * returns matches what ReadOne gets from the standard file. Both forms of ReadOne hand the frame's
 * bytes back before returning, keeping only result, type, time and length.
 */
#include "tests/backends/record_parser/recolt_test_files.h"

#include <gtest/gtest.h>

#include "tests/support/test_home.h"

namespace recolttest {

std::string WriteAsfFile(const std::string& name, const recfixture::RecordFileBuilder& builder) {
    const std::string path = testsupport::HomeRoot() + "/" + name;
    std::string error;
    // A failed write is reported here, but the path is returned all the same.
    EXPECT_TRUE(builder.Write(path, &error)) << error;
    return path;
}

std::string WriteRecordFile(const std::string& name, const recfixture::RecordFileSpec& spec) {
    return WriteAsfFile(name, recfixture::RecordFileBuilder(spec));
}

const std::string& StandardFile() {
    static const std::string path = WriteRecordFile("standard.264", {});
    return path;
}

// Division rounds down: 10415 ms gives 415 / 40 = 10. Times below kFirstTimeMs would wrap, as the
// subtraction is unsigned.
int PictureAt(uint64_t timeMs) { return static_cast<int>((timeMs - kFirstTimeMs) / kPictureMs); }

FrameRead ReadOne(CH264Stream_Rder& reader) {
    FrameRead read;
    void* data = nullptr;
    QAN_RP_FRAME_INFO info{};
    read.result = reader.ReadFrame(&data, &info);
    // On failure the other fields stay 0 and there is nothing to give back.
    if (read.result == 0) {
        read.type = info.type;
        read.timeMs = info.timeMs;
        read.length = info.length;
        EXPECT_EQ(reader.FreeFrame(&data), 0);
        EXPECT_EQ(data, nullptr);
    }
    return read;
}

FrameRead ReadOne(int handle, ParserRead call) {
    FrameRead read;
    void* data = nullptr;
    QAN_RP_FRAME_INFO info{};
    read.result = call(handle, &data, &info);
    if (read.result == 0) {
        read.type = info.type;
        read.timeMs = info.timeMs;
        read.length = info.length;
        EXPECT_EQ(QAN_RP_FreeFrame(handle, &data), 0);
    }
    return read;
}

FrameRead Picture(int number) {
    static const recfixture::RecordFileBuilder builder;
    // at() throws for a number outside the builder's pictures.
    const auto& picture = builder.Pictures().at(static_cast<size_t>(number));
    return {0, picture.keyFrame ? QAN_RP_FRAME_KEY_VIDEO : QAN_RP_FRAME_VIDEO,
            kFirstTimeMs + kPictureMs * static_cast<uint64_t>(number), static_cast<uint32_t>(picture.bytes.size())};
}

}  // namespace recolttest
