// The exported calls' handle table: slots, refusals, the restart of the
// library, and the key-frame steps' directions.
#include <vector>

#include <gtest/gtest.h>

#include "backends/record_parser/include/recolt.h"
#include "tests/backends/record_parser/recolt_test_files.h"

namespace recolttest {
namespace {

// Init on a started table keeps its readers, so SetUp calls End first; without it, handle numbers
// left from another test would upset the checks on exact slots.
class ReaderTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        QAN_RP_End();
        ASSERT_EQ(QAN_RP_Init(), 0);
    }
    void TearDown() override { QAN_RP_End(); }

    // Gives the slot number, or -1 when the open is refused, so that tests can compare the result
    // directly.
    static int Open() {
        int handle = -1;
        return QAN_RP_OpenFile(&handle, StandardFile().c_str()) == 0 ? handle : -1;
    }
};

// Every call that takes a handle, made on `handle`.
std::vector<int> CallsOn(int handle) {
    QAN_RP_FILE_INFO info{};
    char terminal[QAN_RP_TERMINAL_SIZE];
    void* data = nullptr;
    QAN_RP_FRAME_INFO frame{};
    // Braced initialisers run from left to right, so the close comes first. On a live handle the
    // remaining calls would then meet a closed one; the list is meant for handles that every call
    // must refuse.
    return {QAN_RP_CloseFile(handle),
            QAN_RP_ReadFileInfo(handle, &info, terminal),
            QAN_RP_SeekBegin(handle),
            QAN_RP_SeekEnd(handle),
            QAN_RP_SeekIFrame(handle, 10400, 0),
            QAN_RP_GetNextFrame(handle, &data, &frame),
            QAN_RP_FreeFrame(handle, &data),
            QAN_RP_GetNextIFrame(handle, &data, &frame),
            QAN_RP_GetPrevIFrame(handle, &data, &frame)};
}

TEST_F(ReaderTableTest, UnknownHandlesAreRefusedByEveryCall) {
    const int open = Open();
    const int closed = Open();
    ASSERT_EQ(QAN_RP_CloseFile(closed), 0);
    // One -1 for each of the nine calls in CallsOn.
    const std::vector<int> refused(9, -1);
    // The values lie below the table, just past its last slot 63, on a slot inside it that was
    // closed, and far outside it.
    for (const int handle : {-1, 64, closed, 1000}) EXPECT_EQ(CallsOn(handle), refused) << handle;
    EXPECT_EQ(ReadOne(open), Picture(0));
}

TEST_F(ReaderTableTest, NullArgumentsAreRefused) {
    const int handle = Open();
    QAN_RP_FILE_INFO info{};
    char terminal[QAN_RP_TERMINAL_SIZE];
    void* data = nullptr;
    QAN_RP_FRAME_INFO frame{};
    EXPECT_EQ(QAN_RP_OpenFile(nullptr, StandardFile().c_str()), -1);
    int out = -1;
    EXPECT_EQ(QAN_RP_OpenFile(&out, nullptr), -1);
    EXPECT_EQ(QAN_RP_ReadFileInfo(handle, nullptr, terminal), -1);
    EXPECT_EQ(QAN_RP_ReadFileInfo(handle, &info, nullptr), -1);
    EXPECT_EQ(QAN_RP_GetNextFrame(handle, nullptr, &frame), -1);
    EXPECT_EQ(QAN_RP_GetNextFrame(handle, &data, nullptr), -1);
    EXPECT_EQ(QAN_RP_GetNextIFrame(handle, &data, nullptr), -1);
    EXPECT_EQ(QAN_RP_GetPrevIFrame(handle, nullptr, &frame), -1);
    EXPECT_EQ(QAN_RP_FreeFrame(handle, nullptr), -1);
    // The refused reads took no frame: the file is still at its first picture.
    EXPECT_EQ(ReadOne(handle), Picture(0));
}

TEST_F(ReaderTableTest, SixtyFourFilesFillTheTableAndAClosedSlotIsTakenFirst) {
    std::vector<int> handles;
    for (int i = 0; i < 64; ++i) handles.push_back(Open());
    // Handles are the slot numbers themselves, given out in rising order from 0.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(handles[static_cast<size_t>(i)], i);
    int extra = -7;
    EXPECT_EQ(QAN_RP_OpenFile(&extra, StandardFile().c_str()), -1);
    // A refused open leaves the caller's handle variable as it was.
    EXPECT_EQ(extra, -7);
    for (const int handle : {0, 63}) EXPECT_EQ(ReadOne(handle), Picture(0));
    EXPECT_EQ(QAN_RP_CloseFile(3), 0);
    EXPECT_EQ(QAN_RP_CloseFile(5), 0);
    // The lowest free slot is taken first, so the opens give 3 and then 5.
    EXPECT_EQ(Open(), 3);
    EXPECT_EQ(Open(), 5);
}

TEST_F(ReaderTableTest, EndForgetsEveryHandleUntilAnOpenTakesItsNumberAgain) {
    const int first = Open();
    const int second = Open();
    ASSERT_EQ(QAN_RP_End(), 0);
    // After End no file can be opened until Init is called again.
    EXPECT_EQ(Open(), -1);
    EXPECT_EQ(CallsOn(first), std::vector<int>(9, -1));
    ASSERT_EQ(QAN_RP_Init(), 0);
    // The new Init does not revive old handles. Numbering restarts at 0, so the old value of first
    // now names the new reader, while second stays unknown.
    EXPECT_EQ(ReadOne(second).result, -1);
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(ReadOne(0), Picture(0));
}

TEST_F(ReaderTableTest, InitOnAStartedTableKeepsItsReaders) {
    const int handle = Open();
    EXPECT_EQ(ReadOne(handle), Picture(0));
    ASSERT_EQ(QAN_RP_Init(), 0);
    // The next frame is the audio after picture 0, so the reader kept its position across the
    // second Init; the next open gets 1 because slot 0 is still taken.
    EXPECT_EQ(ReadOne(handle).type, QAN_RP_FRAME_AUDIO);
    EXPECT_EQ(Open(), 1);
}

TEST_F(ReaderTableTest, KeyFrameStepsGoTheWaysTheirNamesDoNotSay) {
    const int handle = Open();
    // 10800 ms is picture (10800 - 10000) / 40 = 20, a key frame. From there GetNextIFrame goes
    // back to 10, and GetPrevIFrame goes forward to 20 and 30. After picture 0 there is no earlier
    // key frame, so GetNextIFrame reports the end of the file.
    ASSERT_EQ(QAN_RP_SeekIFrame(handle, 10800, 0), 0);
    EXPECT_EQ(ReadOne(handle), Picture(20));
    EXPECT_EQ(ReadOne(handle, QAN_RP_GetNextIFrame), Picture(10));
    EXPECT_EQ(ReadOne(handle, QAN_RP_GetPrevIFrame), Picture(20));
    EXPECT_EQ(ReadOne(handle, QAN_RP_GetPrevIFrame), Picture(30));
    ASSERT_EQ(QAN_RP_SeekBegin(handle), 0);
    EXPECT_EQ(ReadOne(handle), Picture(0));
    EXPECT_EQ(ReadOne(handle, QAN_RP_GetNextIFrame).result, ASF_E_EOF);
}

TEST_F(ReaderTableTest, SeekTargetsOutsideTheFileAreRefusedAndMoveNothing) {
    const int handle = Open();
    EXPECT_EQ(ReadOne(handle), Picture(0));
    // 0 lies before the first frame at 10000 ms and 12001 just past the end. 11600 ms is picture
    // 40, the last key frame, and is refused when the third argument is 1.
    EXPECT_EQ(QAN_RP_SeekIFrame(handle, 0, 0), -1);
    EXPECT_EQ(QAN_RP_SeekIFrame(handle, 12001, 0), -1);
    EXPECT_EQ(QAN_RP_SeekIFrame(handle, 11600, 1), -1);
    EXPECT_EQ(ReadOne(handle).type, QAN_RP_FRAME_AUDIO);
    // The end time itself is still accepted and leads to the last key frame, picture 40.
    EXPECT_EQ(QAN_RP_SeekIFrame(handle, 12000, 0), 0);
    EXPECT_EQ(ReadOne(handle), Picture(40));
    EXPECT_EQ(QAN_RP_SeekEnd(handle), 0);
    // Reading after SeekEnd gives -2, not ASF_E_EOF, and goes on doing so.
    EXPECT_EQ(ReadOne(handle).result, -2);
    EXPECT_EQ(ReadOne(handle).result, -2);
}

}  // namespace
}  // namespace recolttest
