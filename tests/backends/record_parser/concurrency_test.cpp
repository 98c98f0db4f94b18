// Calls from several threads: readers of different handles run side by side,
// and a close racing calls on its own handle leaves them working on the
// reader they found.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "backends/record_parser/include/recolt.h"
#include "tests/backends/record_parser/recolt_test_files.h"

namespace recolttest {
namespace {

// End comes before Init so that a table left started by an earlier test is emptied first; Init
// alone would keep its readers.
class ConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        QAN_RP_End();
        ASSERT_EQ(QAN_RP_Init(), 0);
    }
    void TearDown() override { QAN_RP_End(); }
};

// Any non-zero result ends the list and is dropped, so an error looks like the end of the file;
// callers have to check the number of frames.
std::vector<FrameRead> ReadToEnd(int handle) {
    std::vector<FrameRead> frames;
    for (FrameRead read = ReadOne(handle); read.result == 0; read = ReadOne(handle)) frames.push_back(read);
    return frames;
}

TEST_F(ConcurrencyTest, FourThreadsOnFourHandlesReadWhatOneThreadReads) {
    int handle = -1;
    ASSERT_EQ(QAN_RP_OpenFile(&handle, StandardFile().c_str()), 0);
    const std::vector<FrameRead> alone = ReadToEnd(handle);
    QAN_RP_CloseFile(handle);
    // 50 pictures, two audio frames after each and two information frames: 50 + 100 + 2 = 152.
    ASSERT_EQ(alone.size(), 152u);

    std::vector<int> handles(4, -1);
    for (int& each : handles) ASSERT_EQ(QAN_RP_OpenFile(&each, StandardFile().c_str()), 0);
    // Sized before the threads start, so each thread assigns only its own element and needs no
    // lock; the joins come before the comparison.
    std::vector<std::vector<FrameRead>> read(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < 4; ++i) threads.emplace_back([&, i] { read[i] = ReadToEnd(handles[i]); });
    for (std::thread& thread : threads) thread.join();
    for (const auto& frames : read) EXPECT_EQ(frames, alone);
}

TEST_F(ConcurrencyTest, CloseRacingCallsOnTheSameHandleEndsWithoutAFault) {
    // Both threads may set this, hence the atomic. Results 0, -1, -2 and ASF_E_EOF are all
    // allowed, since the close may land before, between or after the calls; any other value counts
    // as odd.
    std::atomic<bool> odd{false};
    for (int round = 0; round < 1000; ++round) {
        int handle = -1;
        ASSERT_EQ(QAN_RP_OpenFile(&handle, StandardFile().c_str()), 0);
        std::atomic<bool> go{false};
        const auto expected = [&](int result) {
            if (result != 0 && result != -1 && result != -2 && result != ASF_E_EOF) odd = true;
        };
        // Both threads spin on go, so that their calls and the close below start as close together
        // as possible. The result of FreeFrame is not checked, because it is -1 once the handle is
        // closed even when the bytes are given back.
        std::thread reader([&] {
            while (!go) {}
            for (int i = 0; i < 4; ++i) {
                void* data = nullptr;
                QAN_RP_FRAME_INFO info{};
                expected(QAN_RP_GetNextFrame(handle, &data, &info));
                QAN_RP_FreeFrame(handle, &data);
            }
        });
        std::thread other([&] {
            while (!go) {}
            QAN_RP_FILE_INFO info{};
            char terminal[QAN_RP_TERMINAL_SIZE];
            expected(QAN_RP_ReadFileInfo(handle, &info, terminal));
            expected(QAN_RP_SeekIFrame(handle, 10400, 0));
            expected(QAN_RP_SeekBegin(handle));
        });
        go = true;
        // Nobody else closes this handle, so the close has to succeed whatever the threads are
        // doing. Both joins must stay inside the round, as the threads hold references to its
        // handle and go.
        EXPECT_EQ(QAN_RP_CloseFile(handle), 0);
        reader.join();
        other.join();
    }
    EXPECT_FALSE(odd);
}

TEST_F(ConcurrencyTest, AFrameHandedOutStaysWholeAfterItsReaderClosed) {
    int handle = -1;
    ASSERT_EQ(QAN_RP_OpenFile(&handle, StandardFile().c_str()), 0);
    void* data = nullptr;
    QAN_RP_FRAME_INFO info{};
    ASSERT_EQ(QAN_RP_GetNextFrame(handle, &data, &info), 0);
    ASSERT_EQ(QAN_RP_CloseFile(handle), 0);
    ASSERT_EQ(QAN_RP_End(), 0);
    // A default builder makes the same pictures that StandardFile was written from, so picture 0
    // can be compared byte by byte.
    const recfixture::RecordFileBuilder builder;
    const auto& first = builder.Pictures()[0].bytes;
    // This has to be fatal: with a shorter frame the memcmp below would read past its end.
    ASSERT_EQ(info.length, first.size());
    EXPECT_EQ(memcmp(data, first.data(), first.size()), 0);
    // The handle is gone, so the call says so; the bytes go back all the same.
    EXPECT_EQ(QAN_RP_FreeFrame(handle, &data), -1);
    EXPECT_EQ(data, nullptr);
}

}  // namespace
}  // namespace recolttest
