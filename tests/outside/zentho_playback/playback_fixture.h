// The fixture of the playback tests: the engine initialised around each
// test, a manual clock for every session the test opens, sixteen collecting
// sinks, and the test groups written once per test program.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "outside/zentho/include/avplay.h"
#include "outside/zentho/play/time_source.h"
#include "tests/fixtures/playback_group/collecting_sink.h"
#include "tests/fixtures/playback_group/playback_group.h"

namespace playbacktest {

// The bounding box of the pixels near `colour` (texts, markers); empty when
// there are none.
QRect InkOf(const QImage& image, QRgb colour);

// The group of `options`, written under the test home the first time it is
// asked for in this process.
const PlaybackGroup& CachedGroup(const GroupOptions& options = {});

// The first time slot of the demo recordings with slots of `slotSeconds`,
// written by make_demo_recordings the first time it is asked for in this
// process and found as the program finds it: the engine's folder check, the
// first day, that day's first slot. A count of 0 when any step fails. Needs
// an initialised engine.
const PlaybackGroup& DemoSlot(int slotSeconds);

// A group of the one recording at `path`, read through `module`.
PlaybackGroup OneFileGroup(const std::string& module, const std::string& path);

// The folder `area`/`name`/ under the test home, emptied: where a case
// writes its recordings.
std::string EmptyCaseFolder(const std::string& area, const std::string& name);

class PlaybackTest : public ::testing::Test {
protected:
    // Where the manual clock starts: anything but 0, so that no session
    // mistakes the clock's own reading for a position.
    static constexpr int64_t kClockStartUs = 5'000'000;

    void SetUp() override;
    void TearDown() override;

    const PlaybackGroup& Group() const { return CachedGroup(); }
    zentho::ManualTimeSource& Clock() { return *clock_; }
    CollectingSink& Sink(int position) { return sinks_.at(static_cast<size_t>(position)); }
    // The fixture's sinks for the group's positions, null beyond `count`.
    std::array<AvView, 16> Views(int count);

    // AVPLAY_OpenFile's status; `*handle` as it sets it. Keys are texts of
    // at most 39 bytes.
    int OpenStatus(const PlaybackGroup& group, std::array<AvView, 16> views, int mode, int* handle,
                   const std::vector<std::string>& keys = {});
    // Opens `group` on the fixture's sinks and expects success: the handle,
    // or 0 after a test failure. Closed at the end of the test if still open.
    int Open(const PlaybackGroup& group, int mode = 0, const std::vector<std::string>& keys = {});
    int Open(int mode = 0) { return Open(Group(), mode); }

    // Waits until every pipeline is idle again (after a command).
    void Settle();
    // Advances the clock by `ms` and settles.
    void Advance(int64_t ms);
    // Advances in `stepMs` steps, settling after each, `totalMs` in all.
    void AdvanceInSteps(int64_t totalMs, int64_t stepMs);

private:
    std::shared_ptr<zentho::ManualTimeSource> clock_;
    std::array<CollectingSink, 16> sinks_;
    std::vector<int> opened_;
};

}  // namespace playbacktest
