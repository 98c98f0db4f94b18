// The thumbnail worker: the picker's items for the shown slots, and the
// walk through the views on its own thread, told apart from the GUI thread.
#include <gtest/gtest.h>

#include <QObject>
#include <QThread>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_time.h"
#include "tests/workspace/workspace_test_support.h"
#include "workspace/window/picker_fill.h"
#include "workspace/base/player_messages.h"
#include "workspace/window/thumbnail_worker.h"

namespace {

// The path ends in a slash because file names are joined to it directly, as in kTheme +
// "video_bk_small_ex.jpg".
const QString kTheme = QStringLiteral("/program/Theme/Default/");

// Builds a list whose captions and paths can be worked out from the position: entry i starts i
// seconds after 09:00:00 and names /cache/preview<i>.bmp. Entry 199, for example, has minute 199 /
// 60 = 3 and second 199 % 60 = 19, so it starts at 09:03:19.
std::vector<RecordFileEntry> Slots(int count) {
    std::vector<RecordFileEntry> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        RecordFileEntry& entry = list[static_cast<size_t>(i)];
        entry.group.start = testsupport::MakeSystemTime(2016, 3, 5, 9 + i / 3600, i / 60 % 60, i % 60);
        std::snprintf(entry.name, sizeof entry.name, "/cache/preview%d.bmp", i);
    }
    return list;
}

std::vector<QString> Captions(const PickerItems& items) {
    std::vector<QString> captions;
    for (const PickerItem& item : items) captions.push_back(item.caption);
    return captions;
}

TEST(PickerFillTest, SlotsComeFirstAndPlaceholdersPadToTen) {
    const PickerItems items = FillPicker(Slots(3), kTheme);
    // A slot's caption is its start time, while a placeholder's is its place counted from one, so
    // three slots are followed by "4" and not by "3" or "1".
    EXPECT_EQ(Captions(items), (std::vector<QString>{"09:00:00", "09:00:01", "09:00:02", "4", "5", "6", "7", "8",
                                                    "9", "10"}));
    EXPECT_EQ(items[2].imagePath, QStringLiteral("/cache/preview2.bmp"));
    EXPECT_EQ(items[2].index, 2);
    EXPECT_EQ(items[3].imagePath, kTheme + QStringLiteral("video_bk_small_ex.jpg"));
    // The number of a placeholder lives in its caption alone; its index stays 0, so index cannot
    // be used to find its place in the list.
    EXPECT_EQ(items[3].index, 0);
    for (const PickerItem& item : items) EXPECT_EQ(item.flags, 0);
}

TEST(PickerFillTest, AtMostTwoHundredSlotsAndNothingForNone) {
    struct Case {
        int entries;
        size_t items;
    };
    // The pairs sit on both sides of each limit: no entries give no placeholders either, 1 to 10
    // entries give ten items, 11 is not padded, and 250 is cut to 200.
    for (const Case& c : {Case{0, 0}, Case{1, 10}, Case{10, 10}, Case{11, 11}, Case{200, 200}, Case{250, 200}}) {
        EXPECT_EQ(FillPicker(Slots(c.entries), kTheme).size(), c.items) << c.entries;
    }
    // The cut keeps the first 200 entries. The last one kept is entry 199 at 09:03:19; keeping the
    // newest would end with entry 249 at 09:04:09.
    EXPECT_EQ(FillPicker(Slots(250), kTheme).back().caption, QStringLiteral("09:03:19"));
}

// Messages of one kind of receiver, with the picker's items when they come.
class Inbox : public QObject, public MessageReceiver {
public:
    // One message as it came in. hasItems tells a message without a payload from one that carried
    // an empty list, since items is empty in both cases.
    struct Arrival {
        UINT message;
        WPARAM wParam;
        bool hasItems;
        PickerItems items;
    };

    // Registers one handler for each listed message; the handler captures the message number by
    // value because the loop variable is gone when it runs.
    explicit Inbox(std::vector<UINT> messages) : MessageReceiver(this) {
        for (UINT message : messages)
            OnMessage(message, [this, message](AppMessage& arrived) {
                const PickerItems* items = arrived.Payload<PickerItems>();
                // The items are copied out of the message so that a test can still read them after
                // the handler has returned.
                arrivals.push_back({message, arrived.WParam(), items != nullptr, items ? *items : PickerItems{}});
                return LRESULT{0};
            });
    }

    // Arrivals in the order they were handled. There is no lock, so the handlers have to run on
    // the thread that reads the list, which is why the tests pump events while they wait.
    std::vector<Arrival> arrivals;
};

// Views that note on which thread the worker calls them; the thumbnail walk
// optionally holds on until the worker is stopped, as a long walk would.
struct WorkerViews : FilePanelViews, FilePageSeam, ThumbnailSeam, TelemetryViews, ChannelLanesSeam {
    FilePageSeam& FilePage() override { return *this; }
    ThumbnailSeam& Thumbnails() override { return *this; }
    // Notes the calling thread first and raises grabbing second, so a test that sees grabbing set
    // can rely on grabbedOnGui. The empty result stands for a walk that made no pictures of its
    // own.
    std::vector<std::string> GrabPreviewsWorker(CThreadBase& worker) override {
        grabbedOnGui = QThread::currentThread() == qApp->thread();
        grabbing = true;
        // This wait has no time limit: a test that sets holdUntilStopped must stop the worker, or
        // the walk never returns.
        if (holdUntilStopped) worker.GetStopEvent()->Wait(INFINITE);
        return {};
    }
    MessageTarget ChannelsTarget() override { return channelPage.Target(); }
    ChannelLanesSeam& Lanes() override { return *this; }
    int BuildSpans() override { return ++spans; }

    Inbox channelPage{{WM_PLAYER_CHANNELS_READY}};
    // A plain bool that the worker's thread reads, so it has to be set before Start.
    bool holdUntilStopped = false;
    std::atomic<bool> grabbing{false};
    // Starts as true so that a walk that never reached GrabPreviewsWorker fails the thread check
    // instead of passing it.
    std::atomic<bool> grabbedOnGui{true};
    std::atomic<int> spans{0};
};

class ThumbnailWorkerTest : public workspacetest::WorkspaceTest {
protected:
    // The views and inboxes belong to the fixture and the worker to the test body, so the worker
    // is destroyed before the objects it calls and posts to.
    WorkerViews views_;
    Inbox mainWindow_{{WM_PLAYER_PREVIEWDONE}};
    Inbox videoPage_{{WM_PLAYER_PICKER_READY}};
};

TEST_F(ThumbnailWorkerTest, AWalkBuildsTheLanesFillsThePickerAndEnds) {
    ThumbnailWorker worker(views_, views_, mainWindow_.Target(), videoPage_.Target(), kTheme);
    const uint64_t id = worker.Start(PublishFoundSlots(Slots(3)));
    ASSERT_NE(id, 0u);
    // The done message is the last one of a walk. Once it is here, the lanes and the picker can be
    // checked without another wait.
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return !mainWindow_.arrivals.empty(); }));
    EXPECT_EQ(mainWindow_.arrivals[0].wParam, id);
    // Finishing does not retire a walk's number; a new Start or a Stop does.
    EXPECT_TRUE(worker.IsCurrent(id));
    EXPECT_FALSE(views_.grabbedOnGui);
    EXPECT_EQ(views_.spans, 1);
    EXPECT_EQ(views_.channelPage.arrivals.size(), 1u);
    ASSERT_EQ(videoPage_.arrivals.size(), 1u);
    ASSERT_TRUE(videoPage_.arrivals[0].hasItems);
    EXPECT_EQ(Captions(videoPage_.arrivals[0].items), Captions(FillPicker(Slots(3), kTheme)));

    // The next walk gets its own number; its list replaces the last one.
    const uint64_t next = worker.Start(PublishFoundSlots(Slots(12)));
    EXPECT_NE(next, id);
    EXPECT_FALSE(worker.IsCurrent(id));
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return mainWindow_.arrivals.size() == 2; }));
    ASSERT_EQ(videoPage_.arrivals.size(), 2u);
    // Twelve slots are past the ten that get padding, so the size is exactly the second list's and
    // nothing of the first walk's ten items is left.
    EXPECT_EQ(videoPage_.arrivals[1].items.size(), 12u);
}

TEST_F(ThumbnailWorkerTest, ThePickerShowsThePicturesTheWalkGivesBack) {
    std::vector<RecordFileEntry> shown = Slots(3);
    // Cutting the names to nothing takes away the entries' own pictures, so a path in the picker
    // can only come from what the walk returns.
    for (RecordFileEntry& entry : shown) entry.name[0] = '\0';
    struct WalkingViews : WorkerViews {
        std::vector<std::string> GrabPreviewsWorker(CThreadBase& worker) override {
            // The base version still runs for its thread notes; only the returned list differs.
            WorkerViews::GrabPreviewsWorker(worker);
            return {"", "/temp/walked1.bmp", ""};
        }
    } views;
    ThumbnailWorker worker(views, views, mainWindow_.Target(), videoPage_.Target(), kTheme);
    worker.Start(PublishFoundSlots(shown));
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return !mainWindow_.arrivals.empty(); }));
    ASSERT_EQ(videoPage_.arrivals.size(), 1u);
    const PickerItems& items = videoPage_.arrivals[0].items;
    EXPECT_EQ(items[0].imagePath, QString());
    // Returned paths are matched to slots by position: the second path belongs to the slot that
    // started at 09:00:01, whose caption is unaffected.
    EXPECT_EQ(items[1].imagePath, QStringLiteral("/temp/walked1.bmp"));
    EXPECT_EQ(items[1].caption, QStringLiteral("09:00:01"));
}

TEST_F(ThumbnailWorkerTest, AStoppedWalkSkipsTheLanesAndThePickerButStillEnds) {
    views_.holdUntilStopped = true;
    ThumbnailWorker worker(views_, views_, mainWindow_.Target(), videoPage_.Target(), kTheme);
    const uint64_t id = worker.Start(PublishFoundSlots(Slots(3)));
    // Stopping before the walk has begun would test a different case, so the test waits until the
    // worker is inside GrabPreviewsWorker and held there.
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return views_.grabbing.load(); }));
    worker.Stop();
    // Stop retires the number at once, before the done message has been handled.
    EXPECT_FALSE(worker.IsCurrent(id));
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return !mainWindow_.arrivals.empty(); }));
    // The done message still carries the stopped walk's number, so a receiver can compare it with
    // IsCurrent and tell a stale walk from the running one.
    EXPECT_EQ(mainWindow_.arrivals[0].wParam, id);
    EXPECT_EQ(views_.spans, 0);
    EXPECT_TRUE(views_.channelPage.arrivals.empty());
    EXPECT_TRUE(videoPage_.arrivals.empty());
}

TEST_F(ThumbnailWorkerTest, WithoutAChannelPageTheLanesNoticeGoesNowhere) {
    struct NoPage : FilePanelViews {
    } filePanel;
    // Both view objects use their base classes' defaults here, so no channel page is offered. The
    // walk must still reach the picker and end: one slot and nine placeholders make ten items.
    TelemetryViews telemetry;
    ThumbnailWorker worker(filePanel, telemetry, mainWindow_.Target(), videoPage_.Target(), kTheme);
    worker.Start(PublishFoundSlots(Slots(1)));
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return !mainWindow_.arrivals.empty(); }));
    ASSERT_EQ(videoPage_.arrivals.size(), 1u);
    EXPECT_EQ(videoPage_.arrivals[0].items.size(), 10u);
}

}  // namespace
