// The sound of a session kept in step with the clock: what it queues when
// it starts afresh after a seek.
#include "outside/zentho/play/audio_pipeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts the samples queued to it.
class CountingOutput : public zentho::AudioOutput {
public:
    bool Open() override { return true; }
    void Queue(const int16_t*, size_t count) override {
        queued += static_cast<int64_t>(count);
        ++calls;
    }
    int64_t BufferedMs() override { return 0; }
    void Pause(bool) override {}
    void Clear() override {}
    void Close() override {}
    int64_t queued = 0;
    int calls = 0;
};

constexpr int64_t kFrameUs = 40'000;
const std::vector<uint8_t> kFrame(320, 0xD5);  // 40 ms of A-law at 8 kHz

class AudioPipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        zentho::AudioFormat format;
        format.coding = zentho::AudioCoding::ALaw;
        ASSERT_TRUE(pipeline.Start(0, format, false));
    }
    void Deliver(int64_t timeUs, int64_t clockUs) {
        pipeline.Deliver(0, clockUs, {{timeUs, kFrame.data(), kFrame.size()}});
    }

    std::shared_ptr<CountingOutput> output = std::make_shared<CountingOutput>();
    zentho::AudioPipeline pipeline{[this] { return output; }};
};

TEST_F(AudioPipelineTest, AFrameReadBeforeASeekDoesNotStartTheSoundAfresh) {
    for (int64_t t = 0; t < 6'000'000; t += kFrameUs) Deliver(t, t);
    const int64_t before = output->queued;
    pipeline.Restart();  // a seek from 6 s to 12 s
    Deliver(6'000'000, 12'000'000);  // read before the seek, handed over after it
    Deliver(12'000'000, 12'000'000);
    EXPECT_EQ(output->queued - before, 320) << "only the frame at the target, no silence for the jump";
}

// Frames due together reach the output in one piece, with the silence for a
// gap between them in its place: the same samples as one frame at a time.
TEST_F(AudioPipelineTest, FramesDueTogetherAreQueuedAtOnceWithTheirSilence) {
    const std::vector<int64_t> times = {0, kFrameUs, 480'000};
    std::vector<zentho::AudioPipeline::DueFrame> frames;
    for (const int64_t t : times) frames.push_back({t, kFrame.data(), kFrame.size()});
    pipeline.Deliver(0, 480'000, frames);
    EXPECT_EQ(output->calls, 1);
    EXPECT_EQ(output->queued, 3 * 320 + 3200) << "400 ms of silence before the third frame";

    auto oneByOne = std::make_shared<CountingOutput>();
    zentho::AudioPipeline single{[oneByOne] { return oneByOne; }};
    zentho::AudioFormat format;
    format.coding = zentho::AudioCoding::ALaw;
    ASSERT_TRUE(single.Start(0, format, false));
    for (const auto& frame : frames) single.Deliver(0, 480'000, {frame});
    EXPECT_EQ(oneByOne->queued, output->queued);
    pipeline.Deliver(1, 480'000, frames);
    EXPECT_EQ(output->calls, 1) << "another channel's sound is not this one's";
}

TEST_F(AudioPipelineTest, ALateFirstFrameStillStartsTheSound) {
    Deliver(0, 300'000);
    Deliver(kFrameUs, 300'000);
    EXPECT_GT(output->queued, 0);
}

}  // namespace
