// What the video wall's tests share: the wall at a fixed size offscreen over
// the real engine on a manual clock, a host and tool hooks that record what
// they are asked, the slots of test groups, a bounded settle, the frame
// numbers the cells show and the operation-log rows read back from SQLite.
#pragma once

#include <QColor>

#include <memory>
#include <string>
#include <vector>

#include "app/search/record_file_entry.h"
#include "outside/zentho/play/time_source.h"
#include "tests/fixtures/playback_group/playback_group.h"
#include "tests/workspace/workspace_test_support.h"
#include "ui/skin/wnd_event.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/wall/video_wall_host.h"

namespace walltest {

// Large enough for the frame numbers to read in the sixteen-cell layout.
inline constexpr int kWallWidth = 1280;
inline constexpr int kWallHeight = 960;
// The views' background without a picture.
inline const QColor kBackground = QColor(0, 96, 160);

class RecordingHost : public VideoWallHost {
public:
    RecordingHost() = default;

    void ShowFirstPosition(CAVPlayer& player) override;
    void ShowPlayPosition(CAVPlayer&, int positionMs, bool) override { positionsShown.push_back(positionMs); }
    void OnFileOpened(const ZIDERO_FILE_INFO& fileInfo, const ZIDERO_FILE_GROUP& entry) override;
    void ClearMapVehicle() override { calls.push_back("ClearMapVehicle"); }
    void TrimTelemetryAfter(int secondOfDay) override { trims.push_back(secondOfDay); }
    void ToggleFullScreen() override { calls.push_back("ToggleFullScreen"); }
    std::vector<RecordFileEntry> AllFileEntries() const override { return allEntries; }
    void SelectPickerItem(int index) override { pickerItems.push_back(index); }
    CWndEvent* StatusPanel() override { return &panel; }
    AVPLAY_DATA_CALLBACK DataCallback() override { return nullptr; }
    QColor VideoBackground() const override { return kBackground; }

    std::vector<std::string> calls;
    std::vector<int> trims;
    std::vector<int> positionsShown;
    std::vector<int> pickerItems;
    std::vector<RecordFileEntry> allEntries;
    CWndEvent panel;
};

// Every wall test: the engine on a manual clock, a shown wall with the
// recording host.
class WallTest : public workspacetest::PlayerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    CDlgVideo& Wall() { return *wall_; }
    RecordingHost& Host() { return host_; }
    zentho::ManualTimeSource& Clock() { return *clock_; }
    // Destroys the wall (and its session) before the test's end.
    void DestroyWall() { wall_.reset(); }

    // The slots of the groups, listed in the wall; the group of each slot.
    void ListSlots(const std::vector<const playbacktest::PlaybackGroup*>& groups);
    // Waits for the pipelines to idle and handles posted events until both
    // are quiet (bounded).
    void Settle();
    void Advance(int64_t ms);
    void AdvanceInSteps(int64_t totalMs, int64_t stepMs);

    // The frame number cell `index` shows; -1 for none (the background).
    int CellFrame(int index);
    // The frame numbers of cells 0 .. count-1.
    std::vector<int> CellFrames(int count);
    // Whether the view of cell `index` shows the background colour only.
    bool CellShowsBackground(int index);

    // The operation codes written since the test began, oldest first.
    std::vector<int> RowCodes();
    std::vector<std::wstring> RowTexts();

private:
    std::shared_ptr<zentho::ManualTimeSource> clock_;
    RecordingHost host_;
    std::unique_ptr<CDlgVideo> wall_;
    int firstRowId_ = 0;  // rows of earlier tests end before it
};

// The default four-channel group and its variants by channel count and start.
const playbacktest::PlaybackGroup& Group(int count = 4, int frames = 500, int startShiftSeconds = 0);
// The group's first channel path as the log writes it.
std::wstring FirstPath(const playbacktest::PlaybackGroup& group);

}  // namespace walltest
