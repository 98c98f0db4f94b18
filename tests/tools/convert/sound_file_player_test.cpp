// The conversion's end sound: the generated file of the program folder is a
// plain PCM WAV, and the player plays it through SDL's dummy driver.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/core/folders.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"
#include "tests/support/wait_until.h"
#include "tools/convert/sound_file_player.h"

namespace {

// Plays the chime through a SoundFilePlayer, after checking the file's RIFF tags itself and its
// stream format with ffprobe. Playback ends asynchronously, so the test pumps Qt events until
// onFinished sets a flag. The second case expects Play to return false and leave the player idle.
TEST(SoundFilePlayerTest, TheGeneratedChimeIsPcmAndPlaysToItsEnd) {
    const std::string path = core::ProgramFolder() + "finish.wav";
    const std::string bytes = testsupport::ReadFile(path);
    // A plain PCM WAV header takes 44 bytes, so a larger file has room for samples. Stopping here
    // also keeps substr(8, 4) from throwing on a file that is too short.
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    // ffprobe prints fields in its own order, so the rate precedes the channel count.
    EXPECT_EQ(testsupport::RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,channels,sample_rate",
                                    "-of", "csv=p=0", path})
                  .out,
              "pcm_s16le,22050,1\n");

    SoundFilePlayer player;
    bool finished = false;
    player.onFinished = [&] { finished = true; };
    ASSERT_TRUE(player.Play(QString::fromStdString(path)));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        QCoreApplication::processEvents();
        return finished;
    }));
    EXPECT_FALSE(player.IsPlaying());
}

TEST(SoundFilePlayerTest, AMissingOrBrokenFilePlaysNothing) {
    SoundFilePlayer player;
    EXPECT_FALSE(player.Play(QStringLiteral("/nonexistent/finish.wav")));
    const std::string broken = testsupport::HomeRoot() + "/broken_finish_sound.wav";
    testsupport::WriteFile(broken, "RIFF\x04\x00\x00\x00WAVEjunk");
    EXPECT_FALSE(player.Play(QString::fromStdString(broken)));
    std::remove(broken.c_str());
    EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
