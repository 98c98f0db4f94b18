#include "tests/outside/zentho_playback/playback_fixture.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "outside/zentho/session_seams.h"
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

const PlaybackGroup& CachedGroup(const GroupOptions& options) {
    static std::mutex lock;
    static std::map<GroupOptions, PlaybackGroup> groups;
    std::lock_guard<std::mutex> guard(lock);
    auto found = groups.find(options);
    if (found == groups.end()) {
        const std::string folder = testsupport::HomeRoot() + "/playback_groups/" + std::to_string(groups.size()) + "/";
        found = groups.emplace(options, WritePlaybackGroup(folder, options)).first;
    }
    return found->second;
}

void PlaybackTest::SetUp() {
    clock_ = std::make_shared<zentho::ManualTimeSource>(kClockStartUs);
    zentho::SetTimeSourceForNewSessions(clock_);
    ASSERT_EQ(AVPLAY_Initialize(), 0);
}

void PlaybackTest::TearDown() {
    for (int handle : opened_) AVPLAY_CloseFile(handle);  // 1 for those the test closed itself
    AVPLAY_UnInitialize();
    zentho::SetTimeSourceForNewSessions(nullptr);
}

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
        strncpy(keyList[i], keys[i].c_str(), sizeof keyList[i] - 1);
    }
    const int status = AVPLAY_OpenFile(&group.param, group.paths, group.channels, views.data(), group.count,
                                       keyList.empty() ? nullptr : keyList.data(), static_cast<int>(keyList.size()),
                                       mode, handle);
    if (status == 0) opened_.push_back(*handle);
    return status;
}

int PlaybackTest::Open(const PlaybackGroup& group, int mode, const std::vector<std::string>& keys) {
    int handle = 0;
    const int status = OpenStatus(group, Views(group.count), mode, &handle, keys);
    EXPECT_EQ(status, 0) << "opening " << group.paths[0];
    return status == 0 ? handle : 0;
}

void PlaybackTest::Settle() { ASSERT_TRUE(clock_->WaitUntilIdle()) << "the pipelines never became idle"; }

void PlaybackTest::Advance(int64_t ms) {
    clock_->Advance(ms * 1000);
    Settle();
}

void PlaybackTest::AdvanceInSteps(int64_t totalMs, int64_t stepMs) {
    for (int64_t done = 0; done < totalMs; done += stepMs) Advance(std::min(stepMs, totalMs - done));
}

}  // namespace playbacktest
