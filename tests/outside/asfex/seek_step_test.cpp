// Seeks and key-frame steps on a file of known layout, answered the same with
// and without the file's index.
#include <gtest/gtest.h>

#include <functional>

#include "tests/outside/asfex/asf_file_bytes.h"
#include "tests/outside/asfex/asf_test_files.h"

namespace asftest {
namespace {

constexpr int kGop = 10;
// Six seconds: the index has entries for several key frames.
constexpr int kPictures = 150;
// 150 / 10 = 15 key frames, numbered 0 to 14 in the tests.
constexpr int kKeyFrames = kPictures / kGop;

// One recording as two files with the same header and data, with what a reader must return from
// either.
struct Recording {
    std::string indexed;
    std::string unindexed;
    StreamNumbers streams;
    std::vector<ReadFrame> order;  // every frame in file order
    std::vector<size_t> keys;      // positions of the video key frames in `order`
};

// Large key frames span packets; small ones share packets with other video frames.
Recording MakeRecording(const char* name, size_t keySize, size_t otherSize) {
    Recording r;
    const std::string folder = FreshFolder(name);
    r.indexed = folder + "indexed.asf";
    r.unindexed = folder + "unindexed.asf";
    const std::vector<Frame> frames = SyntheticRecording(kPictures, kGop, keySize, otherSize);
    r.streams = WriteFile(r.indexed, StreamSetup{}, frames);
    r.order = Expected(frames, r.streams);
    // Positions count the frames of all streams, so the entry after a key frame's position is
    // whatever was written next, not always video.
    for (size_t i = 0; i < r.order.size(); ++i)
        if (r.order[i].stream == r.streams.video && r.order[i].keyFrame) r.keys.push_back(i);
    const std::vector<uint8_t> bytes = ReadBytes(r.indexed);
    // Cutting the copy where the data object ends removes the index and leaves all before it
    // unchanged. The check makes sure that something is really cut off; otherwise both files would
    // be the same.
    const size_t dataEnd = DataObjectEnd(bytes);
    EXPECT_LT(dataEnd, bytes.size()) << "the writer's file has an index behind the data";
    WriteBytes(r.unindexed, std::vector<uint8_t>(bytes.begin(), bytes.begin() + dataEnd));
    return r;
}

struct Variant {
    bool indexed;
    bool smallFrames;
};

// The first call writes both recordings, whichever is asked for; later calls reuse them. The
// statics live until the program ends, so the returned references stay good.
const Recording& RecordingFor(const Variant& variant) {
    static const Recording large = MakeRecording("seek_step_large", 9000, 1500);
    static const Recording small = MakeRecording("seek_step_small", 300, 100);
    return variant.smallFrames ? small : large;
}

// Key frames are 10 pictures of 40 ms apart, so KeyTime(2) is the preroll plus 800 ms. Seek times
// include the preroll.
uint64_t KeyTime(int key) { return ASF_PREROLL_MS + uint64_t{40} * kGop * key; }

// Each test gets a newly opened reader standing at the start of the file. The helpers move that
// one reader, so the order of calls within a test is what is being tested.
class AsfSeekStepTest : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override {
        const Recording& r = TheRecording();
        // Makes the lookups by key number valid before a test uses them.
        ASSERT_EQ(r.keys.size(), size_t{kKeyFrames});
        ASSERT_EQ(ASF_CreateReader(&reader_, (GetParam().indexed ? r.indexed : r.unindexed).c_str()), 0);
    }

    const Recording& TheRecording() const { return RecordingFor(GetParam()); }
    void TearDown() override { ASF_DestroyReader(reader_); }

    const std::vector<ReadFrame>& Order() const { return TheRecording().order; }
    const ReadFrame& Key(int key) const { return Order()[TheRecording().keys[key]]; }
    // The next frame in the file, of whatever stream. Reading it after a step or seek shows that
    // the position is right behind the key frame.
    const ReadFrame& After(int key) const { return Order()[TheRecording().keys[key] + 1]; }
    int Video() const { return TheRecording().streams.video; }

    ReadFrame Read() {
        AsfFrame frame{};
        return TakeFrame(ASF_ReadFrame(reader_, &frame), frame);
    }
    // Forward and backward steps share one signature, so the function to try is passed in.
    ReadFrame Step(int (*step)(AsfReader*, AsfFrame*)) {
        AsfFrame frame{};
        return TakeFrame(step(reader_, &frame), frame);
    }
    // A refused step must report the end of file and hand out no data. Callers then read on to
    // check that the position has not moved.
    void ExpectNoStep(int (*step)(AsfReader*, AsfFrame*)) {
        AsfFrame frame{};
        EXPECT_EQ(step(reader_, &frame), ASF_E_EOF);
        EXPECT_EQ(frame.data, nullptr);
    }
    void Seek(int stream, uint64_t time) { ASSERT_EQ(ASF_SeekFrame(reader_, stream, time, 0), 0); }
    // The position of the first video frame behind `position`.
    size_t NextVideo(size_t position) const {
        // Moves on before it looks, so a video frame at `position` itself is passed over. A later
        // video frame must exist, as nothing else ends the loop.
        do ++position;
        while (Order()[position].stream != Video());
        return position;
    }
    // Reads up to and including the frame at `position` of the file order.
    void ReadThrough(size_t position) {
        AsfFrame frame{};
        // Frames are compared by their whole content, and the reader is left right behind the
        // match.
        while (ASF_ReadFrame(reader_, &frame) == 0)
            if (TakeFrame(0, frame) == Order()[position]) return;
        ADD_FAILURE() << "frame " << position << " never came";
    }

    AsfReader* reader_ = nullptr;
};

TEST_P(AsfSeekStepTest, SeeksOnStreamZeroAndTheVideoStream) {
    struct Case {
        uint64_t time;
        int key;  // -1: the first frame of the file
    };
    const Case cases[] = {
        {0, -1},                             // rewinds
        {ASF_PREROLL_MS / 2, -1},            // before the first key frame
        {KeyTime(0), -1},                    // on the first key frame
        {KeyTime(2), 2},                     // exactly on one
        {KeyTime(2) + 100, 2},               // between two
        {KeyTime(3) - 1, 2},                 // just before the next
        {KeyTime(9) + 100, 9},               // seconds into the file
        {KeyTime(kKeyFrames) + 100000, kKeyFrames - 1},  // past the end
    };
    // Stream 0 and the video stream's own number must give the same answers.
    for (const int stream : {0, Video()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "stream " << stream << " time " << c.time);
            // Moves the reader off its last position first, so a seek that did nothing would show.
            Read();
            Seek(stream, c.time);
            // Times up to the first key frame lead to the start of the file, where a frame of
            // another stream may come before that key frame.
            if (c.key < 0) {
                EXPECT_EQ(Read(), Order()[0]);
                EXPECT_EQ(Read(), Order()[1]);
            } else {
                // Later times go back to the nearest key frame at or before them: KeyTime(2) + 100
                // and KeyTime(3) - 1 both give key frame 2.
                EXPECT_EQ(Read(), Key(c.key));
                EXPECT_EQ(Read(), After(c.key));
            }
        }
    }
}

TEST_P(AsfSeekStepTest, SeeksOnAnotherStreamAreRefused) {
    const StreamNumbers& streams = TheRecording().streams;
    EXPECT_EQ(ASF_SeekFrame(reader_, streams.audio, KeyTime(2), 0), ASF_E_STREAM);
    EXPECT_EQ(ASF_SeekFrame(reader_, streams.info, KeyTime(2), 0), ASF_E_STREAM);
    // A refused seek must leave the position alone, so the first frame is still next.
    EXPECT_EQ(Read(), Order()[0]);
}

TEST_P(AsfSeekStepTest, BackwardAfterAKeyFrameGivesTheOneBefore) {
    Seek(0, KeyTime(2));
    EXPECT_EQ(Read(), Key(2));
    // Key frame 2 was the last one read, so the step goes past it to key frame 1.
    EXPECT_EQ(Step(ASF_BackwardIFrame), Key(1));
    EXPECT_EQ(Read(), After(1));
}

TEST_P(AsfSeekStepTest, BackwardAfterAnotherFrameGivesItsKeyFrame) {
    // Ends on a video frame that belongs to key frame 2, so the backward step returns to that key
    // frame and not to the one before.
    ReadThrough(NextVideo(TheRecording().keys[2]));
    EXPECT_EQ(Step(ASF_BackwardIFrame), Key(2));
    EXPECT_EQ(Read(), After(2));
}

TEST_P(AsfSeekStepTest, BackwardAfterASeekGivesTheKeyFrameBeforeTheSoughtOne) {
    Seek(Video(), KeyTime(2) + 100);
    // Nothing has been read since the seek, but the sought key frame 2 already counts as the
    // current one, so backward gives 1.
    EXPECT_EQ(Step(ASF_BackwardIFrame), Key(1));
    EXPECT_EQ(Read(), After(1));
}

TEST_P(AsfSeekStepTest, RepeatedBackwardStepsFromTheEndVisitEveryKeyFrame) {
    ASSERT_EQ(ASF_SeekEnd(reader_), 0);
    // The end counts as behind the last key frame, so the first step gives 14 and the fifteenth
    // gives 0.
    for (int key = kKeyFrames - 1; key >= 0; --key) EXPECT_EQ(Step(ASF_BackwardIFrame), Key(key));
    ExpectNoStep(ASF_BackwardIFrame);
    // The refused sixteenth step left the reader behind key frame 0, where the last good step had
    // put it.
    EXPECT_EQ(Read(), After(0));
}

TEST_P(AsfSeekStepTest, BackwardAtTheFirstKeyFrameLeavesThePosition) {
    ReadThrough(TheRecording().keys[0]);
    ExpectNoStep(ASF_BackwardIFrame);
    EXPECT_EQ(Read(), After(0));

    // The same refusal is checked from the start of the file, before anything has been read there.
    Seek(0, 0);
    ExpectNoStep(ASF_BackwardIFrame);
    EXPECT_EQ(Read(), Order()[0]);
}

TEST_P(AsfSeekStepTest, ForwardAfterASeekGivesTheSoughtKeyFrame) {
    Seek(0, KeyTime(2) + 100);
    // Unlike backward, forward after a seek returns the sought key frame itself, since it has not
    // been handed out yet.
    EXPECT_EQ(Step(ASF_ForwardIFrame), Key(2));
    EXPECT_EQ(Read(), After(2));
}

TEST_P(AsfSeekStepTest, ForwardAfterAKeyFrameOrAnotherFrameGivesTheNextKeyFrame) {
    Seek(0, KeyTime(2));
    EXPECT_EQ(Read(), Key(2));
    EXPECT_EQ(Step(ASF_ForwardIFrame), Key(3));
    // Moves from the key frame to an ordinary video frame behind it; the next step must still give
    // key frame 4.
    ReadThrough(NextVideo(TheRecording().keys[3]));
    EXPECT_EQ(Step(ASF_ForwardIFrame), Key(4));
}

TEST_P(AsfSeekStepTest, RepeatedForwardStepsFromTheStartStopAtTheLastKeyFrame) {
    // The first step from the start gives key frame 0, not 1.
    for (int key = 0; key < kKeyFrames; ++key) EXPECT_EQ(Step(ASF_ForwardIFrame), Key(key));
    ExpectNoStep(ASF_ForwardIFrame);
    // The refused step must not run on to the end: the frame behind the last key frame is still to
    // be read.
    EXPECT_EQ(Read(), After(kKeyFrames - 1));
}

TEST_P(AsfSeekStepTest, NoStepForwardFromTheEnd) {
    ASSERT_EQ(ASF_SeekEnd(reader_), 0);
    ExpectNoStep(ASF_ForwardIFrame);
    AsfFrame frame{};
    EXPECT_EQ(ASF_ReadFrame(reader_, &frame), ASF_E_EOF);
    // The end of file is not final; a seek makes the reader usable again.
    Seek(0, 0);
    EXPECT_EQ(Read(), Order()[0]);
}

INSTANTIATE_TEST_SUITE_P(IndexedAndNot, AsfSeekStepTest,
                         ::testing::Values(Variant{true, false}, Variant{false, false},
                                           Variant{true, true}, Variant{false, true}),
                         [](const auto& info) {
                             // Gives names such as IndexedLargeFrames. The suffix must be unique
                             // for each variant and is limited to characters googletest accepts in
                             // test names.
                             return std::string(info.param.indexed ? "Indexed" : "Unindexed") +
                                    (info.param.smallFrames ? "SmallFrames" : "LargeFrames");
                         });

}  // namespace
}  // namespace asftest
