// What the file information makes of streams our writer does not write.
#include <gtest/gtest.h>

#include "tests/outside/asfex/asf_file_bytes.h"
#include "tests/outside/asfex/asf_test_files.h"

namespace asftest {
namespace {

const Bytes kStreamPropertiesId = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                   0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const Bytes kCommandMediaId = {0xC0, 0xCF, 0xDA, 0x59, 0xE6, 0x59, 0xD0, 0x11,
                               0xA3, 0xAC, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};

// A Stream Properties object's body for a command media stream.
Bytes CommandStream(int number, const Bytes& typeData) {
    // The fields follow in the order the object stores them, so each push or resize fixes the
    // offsets of all that comes after it.
    Bytes body = kCommandMediaId;
    body.resize(body.size() + 16 + 8, 0);  // error correction type, time offset
    // Two little-endian 32-bit lengths: the type data's, here 77 as 4D 00 00 00, then zero because
    // no error correction data follows.
    for (const uint32_t value : {static_cast<uint32_t>(typeData.size()), uint32_t{0}})
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(value >> (8 * i)));
    // The number shares a 16-bit flags field, low byte first; 9 fits its low seven bits, and the
    // second byte stays zero.
    body.push_back(static_cast<uint8_t>(number));
    body.push_back(0);
    body.resize(body.size() + 4, 0);  // reserved
    body.insert(body.end(), typeData.begin(), typeData.end());
    return body;
}

// The writer sets up video and audio only, so the information stream the reader reports can come
// only from the object spliced in below.
TEST(AsfFileInfoTest, ACommandStreamIsTheInformationStreamWithItsTypeDataAsHeader) {
    const std::string path = FreshFolder("command_stream") + "file.asf";
    AsfWriter* writer = nullptr;
    StreamNumbers streams;
    const StreamSetup setup;
    ASSERT_EQ(ASF_CreateWriter(&writer, path.c_str()), 0);
    ASSERT_EQ(ASF_SetVideoStreamParams(writer, &streams.video, &setup.video), 0);
    ASSERT_EQ(ASF_SetAudioStreamParams(writer, &streams.audio, &setup.audio), 0);
    ASSERT_EQ(ASF_EndWriting(writer), 0);
    ASSERT_EQ(ASF_Fd(writer), 0);
    ASF_DestroyWriter(writer);

    const Bytes file = ReadBytes(path);
    const Bytes header(file.begin(), file.begin() + HeaderObjectSize(file));
    const Bytes typeData = DistinctBytes(5, 77);
    Bytes changed = WithHeaderChild(header, kStreamPropertiesId, CommandStream(9, typeData));
    // Everything behind the old header is appended unchanged, found by the old header's size since
    // the new one is longer.
    changed.insert(changed.end(), file.begin() + HeaderObjectSize(file), file.end());
    WriteBytes(path, changed);

    AsfReader* reader = nullptr;
    ASSERT_EQ(ASF_CreateReader(&reader, path.c_str()), 0);
    AsfFileInfo info{};
    ASSERT_EQ(ASF_ReadFileInfo(reader, &info), 0);
    EXPECT_EQ(info.videoStream, streams.video);
    EXPECT_EQ(info.audioStream, streams.audio);
    EXPECT_EQ(info.infoStream, 9);
    // Asserted first, because the next line reads headerLength bytes from headerBlock.
    ASSERT_EQ(info.headerLength, typeData.size());
    EXPECT_EQ(Bytes(info.headerBlock, info.headerBlock + info.headerLength), typeData);
    ASF_DestroyReader(reader);
}

}  // namespace
}  // namespace asftest
