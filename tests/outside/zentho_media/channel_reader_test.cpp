/*
 * Checks that a channel reader turns what a module reads into frames the caller owns, and that
 * opening, seeking and damaged input end in the expected status. Most tests write a small
 * recording, open it through a test module and compare the frames with the pictures that went in.
 * Several run both avsrc_test and avsrc_test_basic, which has fewer exports, to show what the
 * reader does without them. The last test puts scripted functions in place of a module; its global
 * script must be set and rewound before the open, because opening already reads ahead.
 */
#include "outside/zentho/read/channel_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "media_source/ext_info.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/tst_recordings/tst_recording_builder.h"
#include "tests/outside/zentho_media/media_test_support.h"
#include "tests/plugins/avsrc_test/tst_format.h"
#include "tests/support/test_home.h"

namespace {

using zentho::ChannelReader;
using zentho::MediaFrame;
using Status = ChannelReader::ReadStatus;

// Opens without keys. A failed open is recorded but does not stop the test, and the result is then
// null, so callers assert the pointer before they use it.
std::unique_ptr<ChannelReader> OpenReader(const std::string& path, const char* stem = "avsrc_test") {
    std::unique_ptr<ChannelReader> reader;
    EXPECT_EQ(ChannelReader::Open(mediatest::Module(stem), path, 0, nullptr, 0, reader), 0) << path;
    return reader;
}

// Reads a whole recording, lets the reader go and only then compares the frames, so a frame that
// still pointed into the module's memory would be caught.
TEST(ChannelReader, CopiesOfEveryFrameOutliveTheReader) {
    mediatest::RecordingOptions options;
    options.count = 30;
    options.infoEvery = 10;
    const std::string path = mediatest::WriteRecording("reader_copies", options);

    // Declared outside the inner block because the reader is destroyed at its end and the frames
    // have to live on.
    std::vector<MediaFrame> frames;
    {
        std::unique_ptr<ChannelReader> reader = OpenReader(path);
        ASSERT_TRUE(reader);
        const uint64_t firstPts = reader->FileInfo().firstPts;  // the record is packed
        EXPECT_EQ(firstPts, options.firstPts);
        EXPECT_TRUE(reader->MayCarryInfo());
        zentho::VideoParameters video;
        ASSERT_TRUE(reader->VideoParam(video));
        EXPECT_EQ(video.width, 352);
        EXPECT_EQ(video.height, 288);
        EXPECT_DOUBLE_EQ(video.frameRate, 25.0);
        MediaFrame frame;
        while (reader->Read(frame) == Status::Frame) frames.push_back(std::move(frame));
        // The loop stops at any status but Frame; a further read at the end must still say End.
        EXPECT_EQ(reader->Read(frame), Status::End);
    }  // the module's buffers are gone now

    const auto& pictures = mediastreams::NumberedH264Pictures(150);
    // 30 pictures plus the information frames after pictures 0, 10 and 20.
    ASSERT_EQ(frames.size(), 33u);
    // Runs ahead of the picture number, since information frames take places of their own: picture
    // 0 is at 0, its information at 1, picture 1 at 2.
    size_t index = 0;
    for (int number = 0; number < 30; ++number) {
        const MediaFrame& video = frames[index++];
        ASSERT_EQ(video.kind, MediaFrame::Kind::Video) << number;
        EXPECT_EQ(video.pts, mediatest::PtsOf(options, number));
        EXPECT_EQ(video.key, number % 25 == 0) << number;
        ASSERT_TRUE(video.packet);
        // The packet repeats the time and the key mark of the frame, so code that is handed only
        // the packet sees the same values.
        EXPECT_EQ(video.packet->pts, static_cast<int64_t>(video.pts));
        EXPECT_EQ((video.packet->flags & AV_PKT_FLAG_KEY) != 0, video.key);
        const std::vector<uint8_t>& bytes = pictures[static_cast<size_t>(number)].bytes;
        ASSERT_EQ(video.packet->size, static_cast<int>(bytes.size()));
        EXPECT_EQ(std::memcmp(video.packet->data, bytes.data(), bytes.size()), 0) << number;
        if (number % 10 != 0) continue;

        // The information frame comes straight after its picture, with the same pts and its bytes
        // in info instead of a packet.
        const MediaFrame& info = frames[index++];
        ASSERT_EQ(info.kind, MediaFrame::Kind::Info) << number;
        EXPECT_EQ(info.pts, video.pts);
        EXPECT_FALSE(info.packet);
        ExtInfoBlocks blocks;
        ASSERT_TRUE(FindExtInfoBlocks(info.info.data(), info.info.size(), blocks));
        // The blocks must account for all bytes, so the copy is neither cut short nor longer than
        // the record.
        EXPECT_EQ(blocks.used, info.info.size());
        EXPECT_DOUBLE_EQ(blocks.gps.latitude, mediatest::FixOf(number, true).latitude);
    }
}

// A recording without information frames, terminal or I/O names must be reported as such. The
// getters return false here, and the structs passed to them are not read afterwards.
TEST(ChannelReader, TellsWhatTheFileHolds) {
    const std::string plain = mediatest::WriteRecording("reader_plain", {.count = 5});
    std::unique_ptr<ChannelReader> reader = OpenReader(plain);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->MayCarryInfo());
    ZIDERO_TERMINAL_INFO terminal;
    ZIDERO_IO_NAME names;
    EXPECT_FALSE(reader->TerminalInfo(terminal));
    EXPECT_FALSE(reader->IONames(names));

    // The nineteen-export family tells neither the video nor information frames.
    std::unique_ptr<ChannelReader> basic = OpenReader(plain, "avsrc_test_basic");
    ASSERT_TRUE(basic);
    zentho::VideoParameters video;
    EXPECT_FALSE(basic->VideoParam(video));
    EXPECT_FALSE(basic->MayCarryInfo());
}

// Writes one key frame with a watermark and one without, and expects the check to tell them apart
// picture by picture, not by what the file says of itself.
TEST(ChannelReader, TellsTheWatermarkUserAndChecksKeyFramesAsRead) {
    const auto& pictures = mediastreams::NumberedH264Pictures(50);
    TstRecordingSpec spec;
    spec.description.start = MakeSystemTime(2016, 3, 7, 12, 0, 0);
    spec.description.durationMs = 2000;
    spec.description.hasWaterMark = true;
    spec.description.waterMarkUser = "INSPECTOR 7";
    spec.frames.push_back({ZIDERO_FRAME_KEY_VIDEO, 1000, WithWaterMark(pictures[0].bytes)});
    // Picture 25 is the next key frame of the stream, so both frames can be decoded alone and
    // differ in the mark.
    spec.frames.push_back({ZIDERO_FRAME_KEY_VIDEO, 41000, pictures[25].bytes});
    const std::string marked = mediatest::FreshFolder("reader_watermark") + "T20160307-120000-00N.tst";
    ASSERT_TRUE(WriteTstRecording(marked, spec));

    std::unique_ptr<ChannelReader> reader = OpenReader(marked);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->MayCarryWatermark());
    EXPECT_EQ(reader->WatermarkUser(), "INSPECTOR 7");
    MediaFrame frame;
    for (bool expected : {true, false}) {
        ASSERT_EQ(reader->Read(frame), Status::Frame);
        // Each packet is checked right after its read, while it is the newest frame of the reader.
        EXPECT_EQ(reader->Watermarked(*frame.packet), expected);
    }

    // A file without marks, and a family without the watermark exports.
    const std::string plain = mediatest::WriteRecording("reader_no_watermark", {.count = 5});
    for (const char* stem : {"avsrc_test", "avsrc_test_basic"}) {
        SCOPED_TRACE(stem);
        // Each pairing leaves one cause: the full family gets the file without marks, the basic
        // family the marked file it has no exports for. The std::string is needed because two
        // const char* would compare as addresses.
        std::unique_ptr<ChannelReader> other = OpenReader(stem == std::string("avsrc_test") ? plain : marked, stem);
        ASSERT_TRUE(other);
        EXPECT_FALSE(other->MayCarryWatermark());
        EXPECT_EQ(other->WatermarkUser(), "");
        ASSERT_EQ(other->Read(frame), Status::Frame);
        EXPECT_FALSE(other->Watermarked(*frame.packet));
    }
}

// Open gives 0 for success, 2 when a protected file gets no key or only wrong ones, and 1 when the
// file cannot be read as a recording.
TEST(ChannelReader, OpenOutcomes) {
    const std::string locked = mediatest::WriteRecording("reader_locked", {.count = 5, .key = "secret"});
    const std::string good = mediatest::WriteRecording("reader_good", {.count = 5});
    // Cut inside the header.
    const std::string headless = mediatest::WriteRecording("reader_headless", {.count = 5});
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadRecordingFile(good.c_str(), bytes));
        // Replaces the complete file with the first 20 bytes of the good one, which keeps the path
        // valid but leaves no whole header.
        FILE* file = fopen(headless.c_str(), "wb");
        ASSERT_TRUE(file);
        fwrite(bytes.data(), 1, 20, file);
        fclose(file);
    }
    ZIDERO_KEY wrong = "wrong";
    // The right key comes second, so the open succeeds only if it goes on after a key that does
    // not fit.
    ZIDERO_KEY keys[2] = {"wrong", "secret"};
    const struct {
        std::string path;
        const ZIDERO_KEY* keys;
        int keyCount;
        int expected;
    } cases[] = {
        {locked, nullptr, 0, 2},
        {locked, &wrong, 1, 2},
        {locked, keys, 2, 0},
        {good, nullptr, 0, 0},
        {headless.substr(0, headless.rfind('/')) + "/T20160305-093001-00N.tst", nullptr, 0, 1},
        {headless, nullptr, 0, 1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ChannelReader> reader;
        EXPECT_EQ(ChannelReader::Open(mediatest::Module(), c.path, 0, c.keys, c.keyCount, reader), c.expected)
            << c.path << " with " << c.keyCount << " keys";
        // The reader is set exactly when the result is 0; after a failure there is nothing to
        // close.
        EXPECT_EQ(reader != nullptr, c.expected == 0) << c.path;
    }
}

// A recording that stops in the middle of a picture gives its whole frames and then End, not
// Error, so what was saved can still be played.
TEST(ChannelReader, TruncatedFileEndsAfterItsLastWholeFrame) {
    const std::string good = mediatest::WriteRecording("reader_whole", {.count = 10});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadRecordingFile(good.c_str(), bytes));
    // Written with one picture only to get a path in a folder of its own; the shortened bytes of
    // the ten-picture file then replace it.
    const std::string cut = mediatest::WriteRecording("reader_cut", {.count = 1});
    FILE* file = fopen(cut.c_str(), "wb");
    ASSERT_TRUE(file);
    fwrite(bytes.data(), 1, bytes.size() - 100, file);  // inside the last picture
    fclose(file);

    std::unique_ptr<ChannelReader> reader = OpenReader(cut);
    ASSERT_TRUE(reader);
    int frames = 0;
    MediaFrame frame;
    Status status;
    while ((status = reader->Read(frame)) == Status::Frame) ++frames;
    EXPECT_EQ(status, Status::End);
    // The tenth picture lost its last 100 bytes and is not handed out in part.
    EXPECT_EQ(frames, 9);
}

// Seeks land on the key frame at or before the target, with and without the
// export that tells its pts.
TEST(ChannelReader, SeeksLandOnKeyFrames) {
    const mediatest::RecordingOptions options{.count = 75};
    const std::string path = mediatest::WriteRecording("reader_seek", options);
    // With 75 pictures the key frames are 0, 25 and 50. Picture 24 therefore lands on 0, 25 on
    // itself and 60 on 50; a target past the end lands on the last key frame, and one before the
    // start on the first.
    const struct {
        int target;  // picture number, or -1 for before the first pts
        int landing;
    } cases[] = {{-1, 0}, {0, 0}, {24, 0}, {25, 25}, {49, 25}, {60, 50}, {74, 50}, {500, 50}};
    for (const char* stem : {"avsrc_test", "avsrc_test_basic"}) {
        // One reader goes through all the cases, so each seek starts from where the last one
        // stopped, forwards or backwards.
        std::unique_ptr<ChannelReader> reader = OpenReader(path, stem);
        ASSERT_TRUE(reader);
        for (const auto& c : cases) {
            // The -1 case asks for time 0, which lies before the first pts of the recording.
            const uint64_t target = c.target < 0 ? 0 : mediatest::PtsOf(options, c.target);
            const uint64_t landing = mediatest::PtsOf(options, c.landing);
            MediaFrame frame;
            ASSERT_TRUE(reader->SeekKeyFrame(target)) << stem << " " << c.target;
            ASSERT_EQ(reader->Read(frame), Status::Frame);
            EXPECT_TRUE(frame.key);
            EXPECT_EQ(frame.pts, landing) << stem << " " << c.target;
            reader->Read(frame);  // moves on, so the next seek has to move back

            uint64_t keyPts = 0;
            // Telling the pts must not use up the key frame: the next read still has to return it,
            // and the one after that the picture 1 frame later, with nothing repeated or skipped.
            ASSERT_TRUE(reader->SeekKeyFrameAndGetPts(target, keyPts)) << stem << " " << c.target;
            EXPECT_EQ(keyPts, landing) << stem << " " << c.target;
            ASSERT_EQ(reader->Read(frame), Status::Frame);
            EXPECT_EQ(frame.pts, landing) << stem << " " << c.target;
            ASSERT_EQ(reader->Read(frame), Status::Frame);
            EXPECT_EQ(frame.pts, landing + mediatest::kFrameUs) << stem << " " << c.target;
        }
        MediaFrame frame;
        // The last case left the reader behind picture 50, so this has to go back across the whole
        // file.
        ASSERT_TRUE(reader->SeekBegin());
        ASSERT_EQ(reader->Read(frame), Status::Frame);
        EXPECT_EQ(frame.pts, options.firstPts);
    }
}

// A module of its own whose reads hand out what a test scripts, for frames
// no real reader gives.
struct ScriptStep {
    ZIDERO_FRAME frame{};
    ZIDERO_FRAME info{};
    // Returned by the read after both frames have been filled in, so a step can hand over a frame
    // together with a result that is not 0.
    int result = 0;
    bool throws = false;
};
// The module functions are plain function pointers with no place for test data, so the script and
// its position are global. A test sets both before it opens a reader.
std::vector<ScriptStep> g_script;
size_t g_nextRead = 0;
// A start code and the 0x65 of an H.264 key picture. The steps share this buffer, so a change to
// it shows in every frame that was not copied.
uint8_t g_bytes[64] = {0, 0, 0, 1, 0x65, 1, 2, 3};
// Only its address is used, as a handle that is not null.
int g_handle = 0;

int ScriptedOpen(const char*, int, const ZIDERO_KEY*, int, int, void** handle) {
    *handle = &g_handle;
    return 0;
}
int ScriptedClose(void*) { return 0; }
int ScriptedFileInfo(void*, ZIDERO_FILE_INFO* info) {
    *info = ZIDERO_FILE_INFO{};
    return 0;
}
int ScriptedReadFrame(void*, ZIDERO_FRAME* frame, ZIDERO_FRAME* info) {
    // Past the end of the script the read returns 1 and leaves both frames untouched.
    if (g_nextRead >= g_script.size()) return 1;
    // The position moves on before the throw, so the next read gets the next step and not the same
    // exception again.
    const ScriptStep& step = g_script[g_nextRead++];
    if (step.throws) throw std::runtime_error("scripted");
    *frame = step.frame;
    *info = step.info;
    return step.result;
}

// Keeps the pointer and takes the size as given, without comparing them; that lets a test build
// frames whose size and data do not fit together.
ZIDERO_FRAME Frame(uint32_t type, uint64_t pts, uint8_t* data, uint32_t size) {
    ZIDERO_FRAME frame{};
    frame.type = type;
    frame.pts = pts;
    frame.data = data;
    frame.size = size;
    return frame;
}

// Four bad steps must each give one Error, and the good steps behind them must still arrive
// complete and in order.
TEST(ChannelReader, FramesThatCannotBeRightAreErrorsAndReadingGoesOn) {
    zentho::LoadedModule module;
    module.fileName = "avsrc_scripted.so";
    module.api.ZIDERO_FEOpenFile = ScriptedOpen;
    module.api.ZIDERO_FECloseFile = ScriptedClose;
    module.api.ZIDERO_FEGetFileInfo = ScriptedFileInfo;
    module.api.ZIDERO_FEReadFrame = ScriptedReadFrame;

    // The script points into this record, so it has to live as long as the reader does; being
    // declared earlier, it is destroyed later.
    ZIDERO_EXT_INFO record;
    const ZIDERO_GPS_INFO fix = mediatest::FixOf(3, true);
    const uint32_t recordSize = WriteExtInfo(record, &fix, nullptr, nullptr);
    auto* recordBytes = reinterpret_cast<uint8_t*>(&record);

    // One read that fills both the frame and the info. The reader hands it out as two frames,
    // first the video and then the information, both at pts 100.
    ScriptStep carried;
    carried.frame = Frame(ZIDERO_FRAME_VIDEO, 100, g_bytes, 8);
    carried.info = Frame(0, 100, recordBytes, recordSize);  // a carried record says no type
    ScriptStep thrown;
    thrown.throws = true;
    // The oversized step points at a buffer of only 64 bytes, so the size has to be refused before
    // anything is copied.
    g_script = {
        {Frame(ZIDERO_FRAME_KEY_VIDEO, 40, nullptr, 8)},                         // no bytes for its size
        {Frame(ZIDERO_FRAME_VIDEO, 41, g_bytes, ChannelReader::kMaxFrameBytes + 1)},  // too large
        {Frame(7, 42, g_bytes, 8)},                                               // unknown type
        thrown,
        {Frame(ZIDERO_FRAME_AUDIO, 60, nullptr, 0)},                              // empty, but right
        carried,
        {Frame(ZIDERO_FRAME_KEY_VIDEO, 140, g_bytes, 8)},
        {Frame(ZIDERO_FRAME_VIDEO, 180, g_bytes, 8), {}, -2},  // one family's end
    };
    // Rewound before the open, because the open itself already takes steps from the script.
    g_nextRead = 0;

    std::unique_ptr<ChannelReader> reader;
    // The open succeeds although the script begins with bad frames: what it meets while reading
    // ahead is kept and comes out later through Read.
    ASSERT_EQ(ChannelReader::Open(module, "scripted", 0, nullptr, 0, reader), 0);
    MediaFrame frame;
    for (int bad = 0; bad < 4; ++bad) EXPECT_EQ(reader->Read(frame), Status::Error) << bad;

    ASSERT_EQ(reader->Read(frame), Status::Frame);
    EXPECT_EQ(frame.kind, MediaFrame::Kind::Audio);
    // A sound frame of no bytes still gets a packet, so callers need no null check for this kind.
    EXPECT_EQ(frame.packet->size, 0);

    ASSERT_EQ(reader->Read(frame), Status::Frame);
    EXPECT_EQ(frame.kind, MediaFrame::Kind::Video);
    EXPECT_EQ(frame.pts, 100u);
    g_bytes[4] = 0x41;  // the module's buffer changes; the copy does not
    EXPECT_EQ(frame.packet->data[4], 0x65);
    ASSERT_EQ(reader->Read(frame), Status::Frame);
    EXPECT_EQ(frame.kind, MediaFrame::Kind::Info);
    EXPECT_EQ(frame.pts, 100u);
    // Compared over recordSize, the length WriteExtInfo returned, and not over the whole struct.
    EXPECT_EQ(frame.info, std::vector<uint8_t>(recordBytes, recordBytes + recordSize));

    ASSERT_EQ(reader->Read(frame), Status::Frame);
    EXPECT_TRUE(frame.key);
    EXPECT_EQ(frame.packet->data[4], 0x65);  // read ahead at the open, before the buffer changed
    // The last step fills in a valid picture but returns -2, and the result counts: the picture is
    // dropped and the reader reports End.
    EXPECT_EQ(reader->Read(frame), Status::End);
    // Puts the shared buffer back, so a repeated run in the same process starts with the same
    // bytes.
    g_bytes[4] = 0x65;
}

}  // namespace
