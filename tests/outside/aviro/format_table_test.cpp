// The recorders' AVI layout read by aviro_core directly: variant tags,
// unfinished files rebuilt from their index pieces and tail, inline and
// chunked extended headers, and damaged files that must give clean errors
// or every complete frame, never a read past a buffer.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "outside/aviro/avi_context.h"
#include "outside/aviro/avi_error.h"
#include "outside/aviro/avi_frame_cursor.h"
#include "tests/outside/aviro/aviro_test_support.h"
#include "tests/support/test_files.h"

namespace avitest {
namespace {

using avifixture::kStartUs;
using avifixture::RecorderAviBuilder;

std::string Bytes(const std::string& path) { return testsupport::ReadFile(path); }

// Overwrites four bytes in place, lowest byte first as RIFF stores numbers, whatever the byte
// order of the host. The place must already exist: 0x7FFFFFF0 becomes F0 FF FF 7F.
void Patch32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Returns the path even when writing failed; the failure is recorded with the builder's text. The
// default name has the form the recorders use.
std::string Written(const RecorderAviBuilder& builder, const std::string& name = "H20160305-101500P1N110.avi") {
    const std::string path = FreshPath(name);
    std::string error;
    EXPECT_TRUE(builder.Write(path, &error)) << error;
    return path;
}

// Owns the context for one scope. After a refused open the context is null, so tests check it
// before use, and they read the error number while the object is still alive.
struct Opened {
    AviContext* context = nullptr;
    explicit Opened(const std::string& path, bool plain = false) {
        AviOpenOptions options;
        options.allowPlain = plain;
        context = AviOpenRead(path.c_str(), options);
    }
    ~Opened() { AviClose(context); }
};

// Tiny frames: the format, not the pictures, is under test.
RecorderAviBuilder ManyTinyFrames(int pictures) {
    RecorderAviBuilder builder;
    // Pictures are 40 ms apart, with a key frame every 10, an alarm every 100 and two audio frames
    // after each. 3000 pictures therefore give 300 key frames and 30 alarms, the counts the index
    // tests expect.
    for (int i = 0; i < pictures; ++i) {
        builder.VideoFrame(kStartUs + 40000ull * i, std::vector<uint8_t>(16, static_cast<uint8_t>(i)), i % 10 == 0);
        builder.AudioFrame(std::vector<uint8_t>(8, 1)).AudioFrame(std::vector<uint8_t>(8, 2));
        if (i % 100 == 0) builder.AlarmFrame(avifixture::SampleAlarm(i / 100));
    }
    return builder;
}

// Every frame the cursor hands out: type and time.
std::vector<std::pair<int, uint64_t>> Frames(AviContext* context) {
    // A new cursor each time, so repeated calls on one context do not continue where the last one
    // stopped.
    AviFrameCursor cursor(*context);
    std::vector<uint8_t> buffer(512000);
    std::vector<std::pair<int, uint64_t>> frames;
    AviFrameHead head;
    while (cursor.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), head) > 0)
        frames.emplace_back(head.type, head.time);
    return frames;
}

TEST(FormatTableTest, AFileWithoutAVariantTagIsNoAviFileHere) {
    std::string bytes = Bytes(Written(avifixture::StandardAviRecording(10)));
    // Replaces the variant tag at byte 88. The rest stays a sound recording, so the refusal comes
    // from the tag alone, as plain files were not allowed in the options.
    memcpy(bytes.data() + 88, "avi1", 4);
    const std::string path = FreshPath("x.avi");
    testsupport::WriteFile(path, bytes);
    Opened opened(path);
    EXPECT_EQ(opened.context, nullptr);
    EXPECT_EQ(aviro::LastError(), kAviErrNotAvi);
    EXPECT_EQ(aviro::ErrorText(kAviErrNotAvi), "aviro - Not an AVI file");
    // A number without a text of its own gets the fallback, compared letter by letter.
    EXPECT_EQ(aviro::ErrorText(99), "aviro - Unkown Error");
}

TEST(FormatTableTest, TheErrorNumberBelongsToTheThreadThatFailed) {
    const std::string path = FreshPath("not_avi.avi");
    testsupport::WriteFile(path, std::string(64, 'x'));
    // Clears this thread's number first, so that a value found later can only come from the other
    // thread's failure.
    aviro::ClearError();
    int inThread = -1;
    std::thread([&] {
        Opened opened(path);
        // Read inside the thread that failed, as the number is kept per thread. The join makes the
        // plain int readable afterwards.
        inThread = aviro::LastError();
    }).join();
    EXPECT_EQ(inThread, kAviErrNotAvi);
    EXPECT_EQ(aviro::LastError(), kAviErrNone);
}

// Each refusal gives the reason of its own failure, never an error an
// earlier call left behind.
TEST(FormatTableTest, ARefusalTellsItsOwnReason) {
    const std::string empty = FreshPath("H20160305-101500P1N110.avi");
    testsupport::WriteFile(empty, "");
    const std::string fifo = FreshPath("H20160305-101600P1N110.avi");
    // Opening a FIFO for reading normally waits for a writer. The test has none, so the open must
    // refuse it without blocking.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::string path;
        int error;
        std::string text;
    } cases[] = {
        {"empty", empty, kAviErrRead, "aviro - Error reading from AVI file - the file ends early"},
        {"a FIFO", fifo, kAviErrOpen, "aviro - Error opening AVI file - Invalid argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Plants a foreign errno. If the library took its text from a stale errno, the cases would
        // say "File exists"; the empty file is the likely one, since reading zero bytes sets no
        // errno.
        errno = EEXIST;
        Opened opened(c.path);
        EXPECT_EQ(opened.context, nullptr);
        EXPECT_EQ(aviro::LastError(), c.error);
        EXPECT_EQ(aviro::ErrorText(c.error), c.text);
    }
}

TEST(FormatTableTest, AnUnfinishedFileRebuildsItsIndexesFromTwoPiecesAndTheTail) {
    const std::string path = Written(ManyTinyFrames(3000).Unfinished());
    Opened opened(path);
    ASSERT_NE(opened.context, nullptr);
    AviContext& context = *opened.context;
    EXPECT_EQ(context.variant, 1);
    // Two pieces are in use and the third place is empty. What was recorded after the second piece
    // has no index yet and must be gathered from the tail.
    EXPECT_NE(context.pieces[0], 0u);
    EXPECT_NE(context.pieces[1], 0u);
    EXPECT_EQ(context.pieces[2], 0u);
    EXPECT_FALSE(context.tail.empty());
    ASSERT_EQ(context.keys.size(), 300u);
    for (size_t i = 0; i < context.keys.size(); ++i) {
        // Ten pictures of 40 ms lie between key frames, so key 299 is 119.6 s after the start. A
        // gap or a duplicate where pieces and tail meet would shift the times that follow.
        ASSERT_EQ(context.keys[i].time, kStartUs + 400000ull * i) << i;
        EXPECT_EQ(context.keys[i].size, 16u);
    }
    // The tail's key frames come after the pieces' ones.
    EXPECT_GT(context.keys.back().offset, context.pieces[1]);
    ASSERT_EQ(context.alarms.size(), 30u);
    EXPECT_GT(context.alarms.back().offset, context.pieces[1]);
    EXPECT_EQ(context.videoFrames, 3000u);
    // From the first picture to the last are 2999 steps of 40 ms, 119.96 s, cut to 119. The field
    // does not reach behind the last picture, which would make it 120.
    EXPECT_EQ(context.durationSeconds, 119u);
}

TEST(FormatTableTest, TheExtendedHeaderIsTheBlockItselfOrTheChunkItAnnounces) {
    std::vector<uint8_t> shortHead(100);
    // Values 1 to 100 hold no zero and no repeat, so a shifted or shortened copy shows.
    for (size_t i = 0; i < shortHead.size(); ++i) shortHead[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        const char* name;
        RecorderAviBuilder builder;
        std::vector<uint8_t> head;
    };
    RecorderAviBuilder inlined = avifixture::StandardAviRecording(10);
    inlined.RawHead(shortHead, true);
    const std::vector<uint8_t> longHead = avifixture::BuildAviHead({});
    const Case cases[] = {{"inline", inlined, shortHead},
                          {"chunk", avifixture::StandardAviRecording(10), longHead}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened(Written(c.builder));
        ASSERT_NE(opened.context, nullptr);
        AviHeaderInfo info;
        // The filler 0xEE marks what the call did not write: the byte right behind the header must
        // still hold it.
        std::vector<uint8_t> buffer(400, 0xEE);
        ASSERT_EQ(AviReadExtHeader(opened.context, &info, buffer.data(), buffer.size(), nullptr), 0);
        EXPECT_EQ(info.extHeaderLength, c.head.size());
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), buffer.begin()));
        EXPECT_EQ(buffer[c.head.size()], 0xEE);
    }
}

TEST(FormatTableTest, AFileWithoutKeyFramesLastsNothing) {
    RecorderAviBuilder builder;
    // None is a key frame, and the duration hangs on those: 30 pictures over 1.2 s still count as
    // 0 seconds.
    for (int i = 0; i < 30; ++i) builder.VideoFrame(kStartUs + 40000ull * i, std::vector<uint8_t>(20, 3), false);
    Opened opened(Written(builder));
    ASSERT_NE(opened.context, nullptr);
    EXPECT_TRUE(opened.context->keys.empty());
    EXPECT_EQ(opened.context->durationSeconds, 0u);
    AviFrameCursor cursor(*opened.context);
    EXPECT_FALSE(cursor.SeekFirstKey());
    EXPECT_EQ(cursor.TotalSeconds(), 0u);
}

// An index whose sizes or places the file cannot hold is not followed: the
// frames are found by scanning, every one of them.
TEST(FormatTableTest, DamagedIndexSizesAreScannedPastAndHeadersCutAtTheBuffer) {
    const std::string finished = Bytes(Written(avifixture::StandardAviRecording(30)));
    const std::string unfinished = Bytes(Written(ManyTinyFrames(1500).Unfinished()));
    struct Case {
        const char* name;
        std::string bytes;
        int error;     // 0: opens
        int pictures;  // read when it opens
        uint32_t blockLength = 8;  // "*Extend*"
    };
    std::vector<Case> cases;
    {
        std::string bytes = finished;
        // The size follows the four letters of the id. Searching from the end finds the index
        // itself and not the same letters earlier in the file.
        Patch32(bytes, bytes.rfind("kidx") + 4, 0x7FFFFFF0);
        cases.push_back({"key index beyond the file", bytes, 0, 30});
    }
    {
        std::string bytes = finished;
        // Close to the top of 32 bits, so a sum in 32 bits would wrap: 0xFFFFFFF0 plus 0x20 is
        // 0x10 and would look like a place inside the file.
        Patch32(bytes, bytes.rfind("aidx") + 4, 0xFFFFFFF0);
        cases.push_back({"alarm index beyond the file", bytes, 0, 30});
    }
    {
        std::string bytes = finished;
        Patch32(bytes, 304, 0xFFFF);
        // The one case that must not open. A lost index can be replaced by scanning, a video
        // format that does not fit its chunk cannot.
        cases.push_back({"video format past its chunk", bytes, kAviErrNoVideo, 0});
    }
    {
        std::string bytes = unfinished;
        Patch32(bytes, 592, 0x7FFFFFF0);
        cases.push_back({"index piece outside the file", bytes, 0, 1500});
    }
    {
        std::string bytes = unfinished;
        // Changes the first piece, while the case before it changes the place where a piece is
        // looked for. Both must end in a scan that finds the 1500 pictures.
        Patch32(bytes, bytes.find("06tp") + 4, 0x00FFFFFF);
        cases.push_back({"index piece larger than a piece", bytes, 0, 1500});
    }
    {
        std::string bytes = finished;
        // The stated 500 is cut to 128, the value expected in blockLength, and the file opens as
        // usual.
        Patch32(bytes, 92, 500);
        cases.push_back({"block length above the block", bytes, 0, 30, 128});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = FreshPath("d.avi");
        testsupport::WriteFile(path, c.bytes);
        Opened opened(path);
        if (c.error != 0) {
            EXPECT_EQ(opened.context, nullptr);
            EXPECT_EQ(aviro::LastError(), c.error);
            continue;
        }
        ASSERT_NE(opened.context, nullptr);
        int pictures = 0;
        for (const auto& [type, time] : Frames(opened.context)) pictures += type == kAviFrameVideo ? 1 : 0;
        EXPECT_EQ(pictures, c.pictures);
        // Counts to behind the last picture: 30 pictures are 1200000 microseconds, 1500 are 60
        // seconds.
        EXPECT_EQ(AviFrameCursor(*opened.context).DurationUs(), 40000ull * static_cast<uint64_t>(c.pictures));
        EXPECT_EQ(opened.context->blockLength, c.blockLength);
        AviHeaderInfo info;
        std::vector<uint8_t> buffer(300, 0xEE);
        // The call is told of 200 bytes in a buffer of 300. The last 100 are a guard that shows a
        // write past the stated size.
        EXPECT_EQ(AviReadExtHeader(opened.context, &info, buffer.data(), 200, nullptr), 0);
        for (size_t i = 200; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE);
    }
}

TEST(FormatTableTest, AFileCutInsideAChunkGivesEveryCompleteFrame) {
    const std::string whole = Written(avifixture::StandardAviRecording(60).Unfinished());
    std::vector<std::pair<int, uint64_t>> all;
    {
        Opened opened(whole);
        ASSERT_NE(opened.context, nullptr);
        all = Frames(opened.context);
    }
    const std::string bytes = Bytes(whole);
    // Inside the video chunk of picture 30: just after its header.
    size_t cut = 0;
    // Starting one byte further each time avoids finding the same chunk again. With found running
    // from 0 to 30 there are 31 searches, so cut ends at picture 30 counted from zero.
    for (int found = 0, at = 0; found <= 30; ++found) cut = bytes.find("00db", at + 1), at = static_cast<int>(cut);
    const std::string path = FreshPath("cut.avi");
    // Keeps the 8 bytes of the chunk head and 12 bytes of data, so pictures 0 to 29 are whole and
    // number 30 is not.
    testsupport::WriteFile(path, bytes.substr(0, cut + 20));
    Opened opened(path);
    ASSERT_NE(opened.context, nullptr);
    const auto frames = Frames(opened.context);
    // Must come before the comparison, as std::equal would read past the end of a shorter second
    // list.
    ASSERT_LT(frames.size(), all.size());
    EXPECT_TRUE(std::equal(frames.begin(), frames.end(), all.begin()));
    int pictures = 0;
    for (const auto& frame : frames) pictures += frame.first == kAviFrameVideo;
    EXPECT_EQ(pictures, 30);
    // The key frames among the 30 whole pictures are 0, 10 and 20.
    EXPECT_EQ(opened.context->keys.size(), 3u);
}

TEST(FormatTableTest, AZeroSizeChunkIsPassedOver) {
    RecorderAviBuilder builder = avifixture::StandardAviRecording(10);
    // An eleventh picture without data, at the time where the next one would lie. It must be
    // neither handed out nor taken for an error.
    builder.VideoFrame(kStartUs + 400000, {}, false);
    Opened opened(Written(builder));
    ASSERT_NE(opened.context, nullptr);
    int pictures = 0;
    for (const auto& frame : Frames(opened.context)) pictures += frame.first == kAviFrameVideo;
    EXPECT_EQ(pictures, 10);
}

// Recorders preallocate: a file ends in zeros up to its reserved size. The
// walk stops at the first zero header, so the tail costs nothing and hides
// nothing of what came before it.
TEST(FormatTableTest, AZeroFilledTailReadsAsTheRecordingWithoutIt) {
    for (const bool finished : {true, false}) {
        RecorderAviBuilder builder = ManyTinyFrames(300);
        if (!finished) builder.Unfinished();
        const std::string plain = Written(builder);
        const std::string padded = FreshPath(finished ? "padded_finished.avi" : "padded_unfinished.avi");
        // Adds 4 MiB of zeros. The finished file then no longer ends with its index, and the
        // unfinished one has a tail to walk that holds nothing.
        testsupport::WriteFile(padded, Bytes(plain) + std::string(size_t{4} << 20, '\0'));
        Opened without(plain);
        Opened with(padded);
        ASSERT_NE(without.context, nullptr);
        ASSERT_NE(with.context, nullptr) << finished;
        EXPECT_EQ(with.context->keys.size(), without.context->keys.size()) << finished;
        EXPECT_EQ(with.context->alarms.size(), without.context->alarms.size()) << finished;
        EXPECT_EQ(with.context->videoFrames, without.context->videoFrames) << finished;
        EXPECT_EQ(with.context->durationSeconds, without.context->durationSeconds) << finished;
        EXPECT_EQ(Frames(with.context), Frames(without.context)) << finished;
    }
}

TEST(FormatTableTest, ANinthAudioTrackIsRefused) {
    // A plain RIFF file: one video stream list and nine audio ones.
    std::string list;
    auto put32 = [](std::string& out, uint32_t value) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
    };
    // Appends one stream list of 116 bytes plus its head: the type, a 56 byte stream header and a
    // 40 byte format, each with an 8 byte chunk head. In the header, 1 at byte 20 and 25 at byte
    // 24 are scale and rate, 25 units per second.
    auto stream = [&](const char* type) {
        std::string strh(56, '\0');
        memcpy(strh.data(), type, 4);
        Patch32(strh, 20, 1);
        Patch32(strh, 24, 25);
        std::string strf(40, '\0');
        Patch32(strf, 0, 40);
        std::string strl = "strl";
        strl += "strh";
        put32(strl, 56);
        strl += strh + "strf";
        put32(strl, 40);
        strl += strf;
        list += "LIST";
        // A list's size counts its four-letter type but not the 8 bytes of its own head, so it is
        // taken after the content is complete.
        put32(list, static_cast<uint32_t>(strl.size()));
        list += strl;
    };
    stream("vids");
    for (int i = 0; i < 9; ++i) stream("auds");
    std::string hdrl = "hdrl" + list;
    std::string body = "AVI LIST";
    put32(body, static_cast<uint32_t>(hdrl.size()));
    body += hdrl + "LIST";
    // Four bytes are the type "movi" alone: no frames are needed, as the refusal comes from the
    // stream lists.
    put32(body, 4);
    body += "movi";
    std::string file = "RIFF";
    put32(file, static_cast<uint32_t>(body.size()));
    file += body;
    const std::string path = FreshPath("nine.avi");
    testsupport::WriteFile(path, file);
    // Plain files are allowed here, otherwise the missing variant tag would refuse the file before
    // its tracks were counted. The error number below tells the two refusals apart.
    Opened opened(path, true);
    EXPECT_EQ(opened.context, nullptr);
    EXPECT_EQ(aviro::LastError(), kAviErrUnknown);
}

TEST(FormatTableTest, TheSizeLimitRefusesTheFrameAndLeavesNoFile) {
    const std::string path = FreshPath("limit.avi");
    std::string error;
    // Thirty pictures do not fit into 20000 bytes, so the limit is met during the writing, and the
    // part already written must be removed.
    EXPECT_FALSE(avifixture::StandardAviRecording(30).SizeLimit(20000).Write(path, &error));
    EXPECT_EQ(error, "aviro - AVI file size limit reached");
    EXPECT_FALSE(testsupport::Exists(path));
}

}  // namespace
}  // namespace avitest
