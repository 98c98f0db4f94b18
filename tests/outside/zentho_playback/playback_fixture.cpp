/*
 * Runs playback sessions on a hand-driven clock and supplies the recordings they open. SetUp
 * installs the clock before a test opens its handles, and TearDown closes them and takes the clock
 * away again. Tests move time with Advance or AdvanceInSteps, which wait for the pipelines to
 * become idle after each move, so results don't depend on machine speed. Generated recordings and
 * demo slots are kept in static maps and shared by the tests of one process.
 */
#include "tests/outside/zentho_playback/playback_fixture.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "outside/zentho/play/session_seams.h"
#include "platform/core/folders.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace playbacktest {

QRect InkOf(const QImage& image, QRgb colour) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                    std::abs(qBlue(p) - qBlue(colour)) <
                60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// Writes a group's files on first use and hands out the stored group afterwards. The lock is held
// while writing, so two callers can't build the same group twice. The reference stays valid
// because entries are never removed and a std::map doesn't move them.
const PlaybackGroup& CachedGroup(const GroupOptions& options) {
    static std::mutex lock;
    static std::map<GroupOptions, PlaybackGroup> groups;
    std::lock_guard<std::mutex> guard(lock);
    auto found = groups.find(options);
    if (found == groups.end()) {
        // The map's size before the insertion numbers the folder: the first group gets 0, the next
        // 1. Removing entries would make numbers repeat.
        const std::string folder = testsupport::HomeRoot() + "/playback_groups/" + std::to_string(groups.size()) + "/";
        found = groups.emplace(options, WritePlaybackGroup(folder, options)).first;
    }
    return found->second;
}

namespace {

// Makes the demo recordings with an external program, then searches them the way a user would:
// folder, first day, first slot. Each failure returns a group with count 0, which DemoSlot takes
// as a sign to try again.
PlaybackGroup FindFirstDemoSlot(int slotSeconds) {
    PlaybackGroup group;
    const std::string folder = testsupport::HomeRoot() + "/demo_" + std::to_string(slotSeconds) + "s/";
    const std::string command = std::string(CORVANE_BIN_DIR) + "/make_demo_recordings '" + folder +
                                "' --slot-seconds " + std::to_string(slotSeconds) + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return group;
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    if (AVPLAY_CheckFolder(folder.c_str(), nullptr, 0, 0, &group.param, &terminal, &ioNames) != 0) return group;
    std::string day;
    // A lambda passed as a plain callback can't capture, so the result travels through the user
    // pointer. Days after the first are ignored.
    const auto firstDay = [](const ZIDERO_DAY_INFO* info, void* user) {
        if (static_cast<std::string*>(user)->empty()) *static_cast<std::string*>(user) = info->path;
    };
    if (AVPLAY_SearchDay(folder.c_str(), &group.param, &day, firstDay) != 0 || day.empty()) return group;
    const auto firstSlot = [](const ZIDERO_FILE_GROUP* found, void* user) {
        auto* first = static_cast<PlaybackGroup*>(user);
        if (first->count != 0) return;
        first->count = static_cast<int>(found->count);
        std::memcpy(first->paths, found->paths, sizeof first->paths);
        std::memcpy(first->channels, found->channel, sizeof first->channels);
    };
    // The callback may have filled the group before the search failed, so the count is set back to
    // mark it as unusable.
    if (AVPLAY_SearchFile(day.c_str(), &group.param, &group, firstSlot) != 0) group.count = 0;
    return group;
}

}  // namespace

// Keeps one slot per length. A failed attempt is stored with count 0, and the next call runs the
// generator again and overwrites that entry in place.
const PlaybackGroup& DemoSlot(int slotSeconds) {
    static std::mutex lock;
    static std::map<int, PlaybackGroup> demoSlots;
    std::lock_guard<std::mutex> guard(lock);
    auto found = demoSlots.find(slotSeconds);
    if (found == demoSlots.end() || found->second.count == 0)
        found = demoSlots.insert_or_assign(slotSeconds, FindFirstDemoSlot(slotSeconds)).first;
    return found->second;
}

PlaybackGroup OneFileGroup(const std::string& module, const std::string& path) {
    PlaybackGroup group;
    group.count = 1;
    std::strcpy(group.paths[0], path.c_str());
    std::strcpy(group.param.moduleName, module.c_str());
    return group;
}

std::string EmptyCaseFolder(const std::string& area, const std::string& name) {
    const std::string folder = testsupport::HomeRoot() + "/" + area + "/" + name + "/";
    // Removes what an earlier run left, so the case starts with no files in its folder.
    testsupport::RemoveTree(folder);
    core::MakeFolders(folder, 0700);
    return folder;
}

void PlaybackTest::SetUp() {
    clock_ = std::make_shared<zentho::ManualTimeSource>(kClockStartUs);
    // Must come before a handle is opened, since the source is set for new sessions.
    zentho::SetTimeSourceForNewSessions(clock_);
    ASSERT_EQ(AVPLAY_Initialize(), 0);
}

void PlaybackTest::TearDown() {
    for (int handle : opened_) AVPLAY_CloseFile(handle);  // 1 for those the test closed itself
    AVPLAY_UnInitialize();
    zentho::SetTimeSourceForNewSessions(nullptr);
}

// Views past the count stay null, and the count is capped at the 16 places of the array.
std::array<AvView, 16> PlaybackTest::Views(int count) {
    std::array<AvView, 16> views{};
    for (int i = 0; i < count && i < 16; ++i) views[static_cast<size_t>(i)] = &sinks_[static_cast<size_t>(i)];
    return views;
}

int PlaybackTest::OpenStatus(const PlaybackGroup& group, std::array<AvView, 16> views, int mode, int* handle,
                             const std::vector<std::string>& keys) {
    std::vector<ZIDERO_KEY> keyList(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        memset(keyList[i], 0, sizeof keyList[i]);
        // Copies at most one byte less than the key's size into zeroed memory, so a long key is
        // cut and still ends in a zero.
        strncpy(keyList[i], keys[i].c_str(), sizeof keyList[i] - 1);
    }
    const int status = AVPLAY_OpenFile(&group.param, group.paths, group.channels, views.data(), group.count,
                                       keyList.empty() ? nullptr : keyList.data(), static_cast<int>(keyList.size()),
                                       mode, handle);
    // Failed opens give no handle to close, so just the successful ones are noted for TearDown.
    if (status == 0) opened_.push_back(*handle);
    return status;
}

// A failed open is reported without stopping the test, and the caller gets 0.
int PlaybackTest::Open(const PlaybackGroup& group, int mode, const std::vector<std::string>& keys) {
    int handle = 0;
    const int status = OpenStatus(group, Views(group.count), mode, &handle, keys);
    EXPECT_EQ(status, 0) << "opening " << group.paths[0];
    return status == 0 ? handle : 0;
}

void PlaybackTest::Settle() { ASSERT_TRUE(clock_->WaitUntilIdle()) << "the pipelines never became idle"; }

void PlaybackTest::Advance(int64_t ms) {
    // The clock counts in microseconds, so 40 ms becomes 40000.
    clock_->Advance(ms * 1000);
    Settle();
}

void PlaybackTest::AdvanceInSteps(int64_t totalMs, int64_t stepMs) {
    // The last step is shortened to end exactly on the total: 100 ms in steps of 40 advances 40,
    // 40 and 20. The step must be above zero or the loop never ends.
    for (int64_t done = 0; done < totalMs; done += stepMs) Advance(std::min(stepMs, totalMs - done));
}

}  // namespace playbacktest
