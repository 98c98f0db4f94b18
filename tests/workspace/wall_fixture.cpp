/*
 * Runs a video wall on a clock that the tests move by hand. New sessions pick up that clock and a
 * silent audio output from process-wide hooks, which are set before the wall is made and cleared
 * after it is destroyed. Each advance is followed by a settle that waits for the pipelines and
 * delivers Qt events, and only then do grabs of the cells show the picture due. The operation log
 * may hold rows from before, so a first row id taken at set-up marks off those of the current
 * test.
 */
#include "tests/workspace/wall_fixture.h"

#include <QCoreApplication>

#include "app/oplog/sqlite_db.h"
#include "outside/zentho/play/null_audio_output.h"
#include "outside/zentho/play/session_seams.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "workspace/wall/wnd_video.h"

namespace walltest {

namespace {

// Counts the events Qt delivers, so that a settle round can tell a quiet
// queue from a busy one.
class EventCounter : public QObject {
public:
    // Returning false passes the event on to its receiver; the filter only counts.
    bool eventFilter(QObject*, QEvent*) override {
        ++count;
        return false;
    }
    long count = 0;
};

// A cap, so that a widget that keeps posting events cannot hold Settle forever. Reaching it just
// ends the loop.
constexpr int kSettleRounds = 50;
constexpr int64_t kAdvanceStepMs = 200;

}  // namespace

void RecordingHost::ShowFirstPosition(CAVPlayer&) { calls.push_back("ShowFirstPosition"); }

void RecordingHost::OnFileOpened(const ZIDERO_FILE_INFO&, const ZIDERO_FILE_GROUP&) {
    calls.push_back("OnFileOpened");
}

void WallTest::SetUp() {
    PlayerTest::SetUp();
    CSqliteDB::Release();
    std::vector<OperationLogEntry> earlier;
    ASSERT_TRUE(CSqliteDB::GetInstance()->QueryAllLogs(earlier));
    // With ids up to 7 already stored, this test's rows begin at 8. An empty log leaves the
    // initial value.
    for (const OperationLogEntry& row : earlier) firstRowId_ = std::max(firstRowId_, row.id + 1);
    clock_ = std::make_shared<zentho::ManualTimeSource>(5'000'000);
    zentho::SetTimeSourceForNewSessions(clock_);
    zentho::SetAudioOutputForNewSessions(std::make_shared<zentho::NullAudioOutput>(clock_));
    wall_ = std::make_unique<CDlgVideo>();
    wall_->resize(kWallWidth, kWallHeight);
    wall_->SetHost(&host_);
    wall_->show();
    Settle();
}

void WallTest::TearDown() {
    wall_.reset();
    zentho::SetTimeSourceForNewSessions(nullptr);
    zentho::SetAudioOutputForNewSessions(nullptr);
    CSqliteDB::Release();
    PlayerTest::TearDown();
}

void WallTest::ListSlots(const std::vector<const playbacktest::PlaybackGroup*>& groups) {
    std::vector<RecordFileEntry> list;
    for (const playbacktest::PlaybackGroup* group : groups) list.push_back(playbacktest::MakeRecordFileEntry(*group));
    // Needs at least one group, since the first one's parameters serve for the whole list.
    wall_->SetOpenParam(groups.front()->param);
    wall_->SetFileList(list);
}

void WallTest::Settle() {
    EventCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    for (int round = 0; round < kSettleRounds; ++round) {
        // Delivered events can give the pipelines new work, and their work can post new events.
        // The queue counts as quiet only when a round that began with idle pipelines delivers
        // nothing.
        ASSERT_TRUE(clock_->WaitUntilIdle()) << "the pipelines never became idle";
        const long before = counter.count;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (counter.count == before) break;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
}

void WallTest::Advance(int64_t ms) {
    // In short steps: a pipeline more than a second behind seeks to the
    // clock and shows the first picture after it instead of the due one.
    for (int64_t done = 0; done < ms; done += kAdvanceStepMs) {
        // The clock takes microseconds. An advance of 450 ms goes as 200, 200 and 50.
        clock_->Advance(std::min(kAdvanceStepMs, ms - done) * 1000);
        Settle();
    }
}

void WallTest::AdvanceInSteps(int64_t totalMs, int64_t stepMs) {
    // Moves in whole steps, so 1000 in steps of 300 advances 1200. The step must be above zero for
    // the loop to end.
    for (int64_t done = 0; done < totalMs; done += stepMs) Advance(stepMs);
}

int WallTest::CellFrame(int index) {
    return playbacktest::ReadFrameNumber(wall_->GetCell(index)->View()->grab().toImage());
}

std::vector<int> WallTest::CellFrames(int count) {
    std::vector<int> frames;
    for (int i = 0; i < count; ++i) frames.push_back(CellFrame(i));
    return frames;
}

bool WallTest::CellShowsBackground(int index) {
    const QImage image = wall_->GetCell(index)->View()->grab().toImage();
    // An empty grab has no pixels to compare and must not pass as background.
    if (image.isNull() || image.width() == 0) return false;
    // Samples every seventh pixel each way; a single different one settles the answer.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (QColor(image.pixel(x, y)) != kBackground) return false;
    return true;
}

std::vector<int> WallTest::RowCodes() {
    std::vector<OperationLogEntry> rows;
    EXPECT_TRUE(CSqliteDB::GetInstance()->QueryAllLogs(rows));
    std::vector<int> codes;
    for (const OperationLogEntry& row : rows)
        if (row.id >= firstRowId_) codes.push_back(row.operation);
    return codes;
}

std::vector<std::wstring> WallTest::RowTexts() {
    std::vector<OperationLogEntry> rows;
    EXPECT_TRUE(CSqliteDB::GetInstance()->QueryAllLogs(rows));
    std::vector<std::wstring> texts;
    for (const OperationLogEntry& row : rows)
        if (row.id >= firstRowId_) texts.push_back(row.description);
    return texts;
}

const playbacktest::PlaybackGroup& Group(int count, int frames, int startShiftSeconds) {
    playbacktest::GroupOptions options;
    options.count = count;
    options.frameCount = frames;
    options.startShiftSeconds = startShiftSeconds;
    return workspacetest::CachedGroup(options);
}

std::wstring FirstPath(const playbacktest::PlaybackGroup& group) {
    // Widens the path one char at a time, which suits ASCII paths.
    return std::wstring(group.paths[0], group.paths[0] + strlen(group.paths[0]));
}

}  // namespace walltest
