// Handles, frame ownership and readers used from several threads.
#include <gtest/gtest.h>

#include <thread>

#include "tests/outside/asfex/asf_test_files.h"

namespace asftest {
namespace {

// Writes 30 pictures with a key frame every 10, of 9000 bytes against 1500 for the others. The two
// outputs are filled only where the caller passes a pointer. Tests pass different folder names, so
// none reads another's file.
std::string SmallRecording(const char* folder, StreamNumbers* streams = nullptr,
                           std::vector<Frame>* frames = nullptr) {
    const std::string path = FreshFolder(folder) + "file.asf";
    const std::vector<Frame> written = SyntheticRecording(30, 10, 9000, 1500);
    const StreamNumbers numbers = WriteFile(path, StreamSetup{}, written);
    if (streams) *streams = numbers;
    if (frames) *frames = written;
    return path;
}

TEST(AsfReaderLifetimeTest, AFrameIsFreedFromItsDataAloneAfterTheReaderIsGone) {
    const std::string path = SmallRecording("free_frame");
    AsfReader* reader = nullptr;
    ASSERT_EQ(ASF_CreateReader(&reader, path.c_str()), 0);
    // The recording starts with an audio frame and then a key frame. The key frame is longer than
    // a packet, so both a short frame and one joined from several packets are covered.
    AsfFrame audio{};
    AsfFrame key{};
    ASSERT_EQ(ASF_ReadFrame(reader, &audio), 0);
    ASSERT_EQ(ASF_ReadFrame(reader, &key), 0);
    ASSERT_EQ(key.keyFrame, 1);
    ASSERT_GT(key.length, ASF_PACKET_SIZE);
    ASF_DestroyReader(reader);

    // Only the data pointer is carried over into an empty frame, so freeing can rely neither on
    // the other fields nor on the reader, already destroyed.
    for (uint8_t* data : {audio.data, key.data}) {
        AsfFrame zeroed{};
        zeroed.data = data;
        EXPECT_EQ(ASF_FreeFrame(&zeroed), 0);
        EXPECT_EQ(zeroed.data, nullptr);
        // The first call nulled the pointer, so freeing the same frame again must succeed and do
        // nothing.
        EXPECT_EQ(ASF_FreeFrame(&zeroed), 0);
    }
    EXPECT_EQ(ASF_FreeFrame(nullptr), 0);
}

TEST(AsfReaderLifetimeTest, TwoReadersOnOneFileInTwoThreadsReadTheSameFrames) {
    StreamNumbers streams;
    std::vector<Frame> frames;
    const std::string path = SmallRecording("two_threads", &streams, &frames);
    std::vector<ReadFrame> first;
    std::vector<ReadFrame> second;
    // Each thread fills its own vector and shares only the constant path. Both are joined before
    // the vectors are compared.
    std::thread a([&] { first = ReadWholeFile(path); });
    std::thread b([&] { second = ReadWholeFile(path); });
    a.join();
    b.join();
    EXPECT_EQ(first, Expected(frames, streams));
    EXPECT_EQ(second, first);
}

TEST(AsfReaderLifetimeTest, HandlesAreCheckedAndNullSafe) {
    EXPECT_EQ(ASF_LibInit(), 0);
    // Initialising a second time must succeed too.
    EXPECT_EQ(ASF_LibInit(), 0);
    EXPECT_EQ(ASF_DestroyReader(nullptr), 0);
    EXPECT_EQ(ASF_DestroyWriter(nullptr), 0);

    const std::string folder = FreshFolder("handles");
    // A non-null start value shows that a failed create overwrites the handle with null and does
    // not just leave it alone.
    AsfReader* reader = reinterpret_cast<AsfReader*>(1);
    EXPECT_EQ(ASF_CreateReader(&reader, (folder + "missing.asf").c_str()), ASF_E_OPEN);
    EXPECT_EQ(reader, nullptr);
    // A folder and a missing file both count as failures to open; a null path or null handle
    // address is an argument error.
    EXPECT_EQ(ASF_CreateReader(&reader, folder.c_str()), ASF_E_OPEN);
    EXPECT_EQ(ASF_CreateReader(&reader, nullptr), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_CreateReader(nullptr, folder.c_str()), ASF_E_ARGUMENT);

    AsfFrame frame{};
    AsfFileInfo info{};
    EXPECT_EQ(ASF_ReadFrame(nullptr, &frame), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_ForwardIFrame(nullptr, &frame), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_BackwardIFrame(nullptr, &frame), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_ReadFileInfo(nullptr, &info), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_SeekFrame(nullptr, 0, 0, 0), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_SeekEnd(nullptr), ASF_E_ARGUMENT);

    AsfWriter* writer = reinterpret_cast<AsfWriter*>(1);
    // An empty path is refused as an argument, while a path in a folder that does not exist fails
    // at opening. Both must leave the handle null.
    EXPECT_EQ(ASF_CreateWriter(&writer, ""), ASF_E_ARGUMENT);
    EXPECT_EQ(writer, nullptr);
    EXPECT_EQ(ASF_CreateWriter(&writer, (folder + "no/such/folder.asf").c_str()), ASF_E_OPEN);
    EXPECT_EQ(writer, nullptr);
    EXPECT_EQ(ASF_WriteFrame(nullptr, 1, 0, "x", 1, 0), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_EndWriting(nullptr), ASF_E_ARGUMENT);
    EXPECT_EQ(ASF_Fd(nullptr), ASF_E_ARGUMENT);
}

}  // namespace
}  // namespace asftest
