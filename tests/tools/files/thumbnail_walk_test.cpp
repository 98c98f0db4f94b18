// The thumbnail walk on the real engine: demo recordings read by avsrc_multi
// (twenty one-channel slots of 2 s, a sound-only slot, a missing file) and a
// protected test-module recording whose password prompt the GUI thread
// answers while the walk waits.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/helpers/temp_files.h"
#include "foundation/helpers/thread_base.h"
#include "foundation/time_format.h"
#include "platform/core/folders.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_home.h"
#include "tests/tools/tools_test_support.h"
#include "tests/workspace/workspace_test_support.h"
#include "tools/files/dlg_preview.h"
#include "tools/files/thumbnail_walk.h"
#include "tools/files/wnd_preview.h"
#include "app/setting.h"
#include "ui/skin/wnd_img.h"
#include "workspace/open/open_result.h"
#include "workspace/open/open_steps.h"
#include "workspace/engine/play_engine.h"

namespace {

using toolstest::T;
using workspacetest::PumpUntil;

// Entries 0 to 19 are the demo slots, 20 is the sound-only one and 21 the missing one.
// ThumbnailDemoSlots must append the last two in this order.
constexpr int kWalkDemoSlots = 20;
constexpr int kWalkSoundOnlyEntry = kWalkDemoSlots;
constexpr int kWalkMissingEntry = kWalkDemoSlots + 1;

// Eight seconds of silence as a 16-bit mono PCM file.
void WriteThumbnailSilentWav(const std::string& path) {
    // 8000 samples a second, 2 bytes each, for 8 seconds: 128000 bytes of sound.
    const uint32_t rate = 8000, bytes = rate * 2 * 8;
    // The four underscores hold the place of the RIFF size, which is known only once the header is
    // complete.
    std::string header = "RIFF____WAVEfmt ";
    const auto u32 = [&](uint32_t v) { header.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { header.append(reinterpret_cast<const char*>(&v), 2); };
    // The format chunk: 16 bytes long, PCM, one channel, the sample rate, 16000 bytes a second, 2
    // bytes a sample frame, 16 bits a sample. The values are appended in the machine's byte order,
    // which has to be little-endian for a WAV file.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    header += "data";
    u32(bytes);
    // The RIFF size leaves out the first 8 bytes of the file: the header is 44 bytes, so 44 - 8 +
    // 128000 = 128036 goes in at offset 4.
    const uint32_t riff = static_cast<uint32_t>(header.size()) - 8 + bytes;
    std::memcpy(header.data() + 4, &riff, 4);
    std::ofstream(path, std::ios::binary) << header << std::string(bytes, '\0');
}

// The demo day's twenty slots, then a sound-only slot and a slot whose file
// is gone; and the open parameter that reads them. Written once per process.
const OpenResult& ThumbnailDemoSlots() {
    // The static is filled on the first call and shared by the later tests, which therefore copy
    // the list before changing entries.
    static const OpenResult found = [] {
        const std::string root = testsupport::HomeRoot() + "/thumbnail_demo";
        std::string error;
        demo::DemoOptions options;
        options.channels = 1;
        options.slotCount = kWalkDemoSlots;
        options.slotSeconds = 2;
        EXPECT_TRUE(demo::WriteDemoRecordings(root, options, error)) << error;
        OpenResult result;
        OpenRecordFolder(QString::fromStdString(root + "/2016-03-05/"), 1, result, nullptr);
        EXPECT_EQ(result.allFiles.size(), size_t(kWalkDemoSlots));
        // A copy of the first slot with only its path replaced, so its times and its other fields
        // remain those of slot 0.
        RecordFileEntry sound = result.allFiles.front();
        const std::string wav = root + "/H20160305-110000P1N110.WAV";
        WriteThumbnailSilentWav(wav);
        std::snprintf(sound.group.paths[0], sizeof sound.group.paths[0], "%s", wav.c_str());
        result.allFiles.push_back(sound);
        // The "gone" folder is never created, so this slot is in the list but its file cannot be
        // opened.
        RecordFileEntry missing = result.allFiles.front();
        std::snprintf(missing.group.paths[0], sizeof missing.group.paths[0], "%s",
                      (root + "/gone/H20160305-120000P1N110.264").c_str());
        result.allFiles.push_back(missing);
        return result;
    }();
    return found;
}

// Runs `body` on a worker thread of its own, as the main window's thumbnail
// worker runs the walk; the GUI thread's events run while it waits.
class WalkThread {
public:
    // The thread starts in the constructor's body, when the members it uses, body_ and done_, are
    // already built.
    explicit WalkThread(std::function<void(CThreadBase&)> body) : body_(std::move(body)) {
        worker_.Start(&WalkThread::Proc, this);
    }
    // Ends the worker before the members and the locals that the body captured by reference go
    // away. A test that wants the complete walk calls WaitDone first.
    ~WalkThread() { worker_.Stop(INFINITE); }
    // Runs the GUI thread's events while waiting, because a walk may need that thread, for
    // instance for a password prompt.
    bool WaitDone() { return PumpUntil([this] { return done_.load(); }); }
    bool Done() const { return done_.load(); }
    CThreadBase& Worker() { return worker_; }

private:
    static DWORD Proc(void* self) {
        auto* walk = static_cast<WalkThread*>(self);
        walk->body_(walk->worker_);
        // Set after the body has returned. The atomic store also publishes what the body wrote, so
        // the GUI thread may read plain results once Done() is true.
        walk->done_ = true;
        return 0;
    }
    std::function<void(CThreadBase&)> body_;
    std::atomic<bool> done_{false};
    CThreadBase worker_;
};

// Where the page's double clicks would go; the walk sends nothing there.
class WalkMainWindow : public QObject, public MessageReceiver {
public:
    WalkMainWindow() : MessageReceiver(this) {}
};

// A path alone proves nothing: a slot that opened without giving a picture has a path but no file.
bool ThumbnailFileExists(const std::string& picture) {
    return !picture.empty() && QFile::exists(QString::fromStdString(picture));
}

}  // namespace

class ThumbnailWalkTest : public toolstest::ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        InitPlayEngine();
    }
    void TearDown() override {
        // The page is destroyed while the engine is still up, and the engine is shut down before
        // the base fixture ends.
        page_.reset();
        UninitPlayEngine();
        ToolsTest::TearDown();
    }
    CDlgPreview& MakePage(const PlayOpenParam& param) {
        PreviewLinks links;
        links.mainWindow = mainWindow_.Target();
        links.mainReceiver = &mainWindow_;
        // The parameter is captured by value, so the page does not depend on the caller's object.
        // The links point at mainWindow_, which is declared before page_ and outlives it.
        links.openParam = [param] { return param; };
        page_ = std::make_unique<CDlgPreview>(links);
        page_->resize(820, 420);
        page_->show();
        return *page_;
    }
    // The page's walk on a worker, to its end and the end's message; its
    // pictures in walked_.
    void WalkOnPage() {
        // The buttons are disabled first because their coming back is the sign that the end's
        // message was handled; without this the second wait would pass at once. An ASSERT in here
        // leaves only this helper, not the test that called it.
        page_->EnablePageButtons(false);
        WalkThread walk([this](CThreadBase& worker) { walked_ = page_->GrabPreviewsWorker(worker); });
        ASSERT_TRUE(walk.WaitDone());
        ASSERT_TRUE(PumpUntil([this] { return page_->GetDlgItem(CDlgPreview::kGo)->isEnabled(); }));
    }

    // A password-protected test slot, then an open one.
    static std::vector<RecordFileEntry> ProtectedThenOpenSlot() {
        // The order matters: entry 0 asks for a password, and entry 1 shows whether the walk went
        // on after it.
        return {playbacktest::MakeRecordFileEntry(TestGroup(true)), playbacktest::MakeRecordFileEntry(TestGroup(false))};
    }
    static const PlayOpenParam& ProtectedParam() { return TestGroup(true).param; }
    static const playbacktest::PlaybackGroup& TestGroup(bool protectedSlot) {
        // With a single slot in the group, protecting the last one protects the whole group.
        playbacktest::GroupOptions options;
        options.count = 1;
        options.frameCount = 50;
        options.protectLast = protectedSlot;
        return workspacetest::CachedGroup(options);
    }

    WalkMainWindow mainWindow_;
    std::unique_ptr<CDlgPreview> page_;
    std::vector<std::string> walked_;
};

TEST_F(ThumbnailWalkTest, EachSlotGetsItsFirstPictureAndThePageOnShowComesFirst) {
    const std::vector<RecordFileEntry>& list = ThumbnailDemoSlots().allFiles;
    ASSERT_EQ(list.size(), size_t(kWalkMissingEntry + 1));
    const ThumbnailWalkInput input{PublishFoundSlots(list), ThumbnailDemoSlots().openParam};
    // Atomic because the walk reads the page on show while it is being changed.
    std::atomic<int> shownPage{1};
    std::vector<int> order;
    ThumbnailWalkResult walked;
    {
        // Page 3 goes on show as the first slot is handed over.
        WalkThread walk([&](CThreadBase& worker) {
            walked = RunThumbnailWalk(input, worker, shownPage, [&](PreviewEntryDone done) {
                order.push_back(done.index);
                shownPage = 3;
            });
        });
        ASSERT_TRUE(walk.WaitDone());
    }
    EXPECT_TRUE(walked.failed) << "the missing file does not open";
    ASSERT_EQ(order.size(), list.size());
    // Pages hold eight entries, so page 3 starts at (3 - 1) x 8 = 16 and ends with the list at 21.
    // Entry 0 was already under way when the page changed; after 16 to 21 the walk returns to the
    // lowest entry left, 1.
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 7), (std::vector<int>{0, 16, 17, 18, 19, 20, 21}));
    EXPECT_EQ(std::vector<int>(order.begin() + 7, order.begin() + 14), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), list.size()) << "a slot was tried twice";

    const std::vector<std::string>& pictures = walked.pictures;
    ASSERT_EQ(pictures.size(), list.size());
    const std::string temp = TempFolderPath();
    for (int i = 0; i < kWalkDemoSlots; ++i) {
        const std::string& picture = pictures[size_t(i)];
        ASSERT_TRUE(ThumbnailFileExists(picture)) << i;
        // A match at position 0 means that the path begins with the temporary folder.
        EXPECT_EQ(picture.rfind(temp, 0), 0u) << picture;
        EXPECT_TRUE(QString::fromStdString(picture).endsWith(".bmp")) << picture;
        const std::string bytes = workspacetest::ReadWholeFile(picture);
        ASSERT_GT(bytes.size(), 30u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        // Byte 28 is the low byte of the 16-bit colour depth field; the size check above keeps the
        // access in range.
        EXPECT_EQ(uint8_t(bytes[28]), 24) << "bits per pixel";
        const QImage image(QString::fromStdString(picture));
        EXPECT_EQ(image.size(), QSize(352, 288)) << i;
        // The demo frames carry their number in the image, so 0 proves that the first frame was
        // grabbed.
        EXPECT_EQ(playbacktest::ReadFrameNumber(image), 0) << i;
    }
    // The sound-only slot opens and keeps a path, but nothing was grabbed.
    EXPECT_NE(pictures[kWalkSoundOnlyEntry], "");
    EXPECT_FALSE(ThumbnailFileExists(pictures[kWalkSoundOnlyEntry])) << "a sound-only slot gets no picture";
    // An empty path tells a slot that could not be opened from one that opened without a picture.
    EXPECT_EQ(pictures[kWalkMissingEntry], "");

    // Slots found with their pictures: a deleted one is made again, the
    // others are kept.
    std::vector<RecordFileEntry> pictured = list;
    // The name field carries a slot's picture path into a walk, so the result of the first walk
    // becomes the input of the second.
    for (size_t i = 0; i < pictured.size(); ++i)
        std::snprintf(pictured[i].name, sizeof pictured[i].name, "%s", pictures[i].c_str());
    const std::vector<std::string> before = pictures;
    ASSERT_EQ(std::remove(before[5].c_str()), 0);
    const ThumbnailWalkInput again{PublishFoundSlots(pictured), ThumbnailDemoSlots().openParam};
    // The first walk's callback left this at 3.
    shownPage = 1;
    ThumbnailWalkResult rewalked;
    {
        WalkThread walk([&](CThreadBase& worker) {
            rewalked = RunThumbnailWalk(again, worker, shownPage, [](PreviewEntryDone) {});
        });
        ASSERT_TRUE(walk.WaitDone());
    }
    ASSERT_EQ(rewalked.pictures.size(), before.size());
    EXPECT_TRUE(ThumbnailFileExists(rewalked.pictures[5]));
    // An unchanged path shows that the picture was kept. Entry 5 is left out because its new
    // picture need not have the old path.
    for (int i = 0; i < kWalkDemoSlots; ++i)
        if (i != 5) EXPECT_EQ(rewalked.pictures[size_t(i)], before[size_t(i)]) << i;
}

// The settings file is replaced once for the whole walk, not per slot, and
// holds LAST_FILE as the last close left it; the slots of the page on show
// come with the picture just made, the others with the path alone.
TEST_F(ThumbnailWalkTest, LastFileIsWrittenOnceAWalkAndTheShownPageGetsItsPicturesInMemory) {
    const std::vector<RecordFileEntry>& list = ThumbnailDemoSlots().allFiles;
    const ThumbnailWalkInput input{PublishFoundSlots(list), ThumbnailDemoSlots().openParam};
    // A known value to lose: the checks below find LAST_FILE empty, which shows that the walk
    // wrote it. It is set before the watch exists, so this write is not counted.
    CSetting::GetInstance()->SetLastFile("/media/earlier.264");
    // Non-blocking, so that the read loop below ends when the queue is empty instead of waiting
    // for another event.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The folder is watched and not the file, since a file replaced by a rename is a new one and a
    // watch on the old would miss it. The kernel queues the events, so they can be read after the
    // walk.
    ASSERT_GE(inotify_add_watch(watch, core::ConfigDir().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    std::atomic<int> shownPage{1};
    std::vector<PreviewEntryDone> done;
    ThumbnailWalkResult walked;
    {
        WalkThread walk([&](CThreadBase& worker) {
            walked = RunThumbnailWalk(input, worker, shownPage,
                                      [&](PreviewEntryDone entry) { done.push_back(std::move(entry)); });
        });
        ASSERT_TRUE(walk.WaitDone());
    }
    int settingsWrites = 0;
    // The bytes are read as inotify_event structures, so the buffer needs their alignment.
    alignas(inotify_event) char events[16384];
    for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;)
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Only a file moved into place under this name counts as a replacement; writes to
            // other files in the folder are passed over.
            if ((event->mask & IN_MOVED_TO) && event->len > 0 && std::string(event->name) == "Player.ini")
                ++settingsWrites;
            // Records vary in length: the fixed part is followed by len bytes of name, padding
            // included.
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);
    EXPECT_EQ(settingsWrites, 1);
    EXPECT_EQ(CSetting::GetInstance()->GetLastFile(), QString());
    // The file is read as well, so that the check covers what is on disk and not just the value in
    // memory.
    const std::string ini = workspacetest::ReadWholeFile(core::ConfigDir() + "Player.ini");
    EXPECT_EQ(ini.find("earlier.264"), std::string::npos) << ini;

    ASSERT_EQ(done.size(), list.size());
    for (const PreviewEntryDone& entry : done) {
        SCOPED_TRACE(entry.index);
        // Page 1 stays on show for the whole walk, so its cells are the entries below
        // kPreviewCellCount. The later ones come without an image.
        if (entry.index >= kPreviewCellCount || entry.index >= kWalkDemoSlots) {
            EXPECT_TRUE(entry.picture.isNull());
            continue;
        }
        ASSERT_EQ(entry.picture.size(), QSize(352, 288));
        EXPECT_EQ(playbacktest::ReadFrameNumber(entry.picture), 0);
        EXPECT_EQ(entry.picturePath, QString::fromStdString(walked.pictures[size_t(entry.index)]));
    }
}

TEST_F(ThumbnailWalkTest, ThePageShowsItsSlotsAsTheyComeAndOneBoxAfterTheWalk) {
    const std::vector<RecordFileEntry>& list = ThumbnailDemoSlots().allFiles;
    CDlgPreview& page = MakePage(ThumbnailDemoSlots().openParam);
    page.ResetCells();
    page.SetFileList(PublishFoundSlots(list));
    // In place before the walk starts, so that the box is answered as soon as it opens.
    testsupport::ScopedMessageBoxAnswers answers({IDOK});
    WalkOnPage();
    // The box is waited for separately, as it may open after the buttons are back. The extra round
    // of events gives a second box the chance to appear before they are counted.
    ASSERT_TRUE(PumpUntil([&] { return !answers.Questions().empty(); }));
    QApplication::processEvents();
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].text, T(11081));

    EXPECT_EQ(page.CurrentPage(), 1);
    for (int k = 0; k < kPreviewCellCount; ++k) {
        CWndPreview* cell = page.Cell(k);
        EXPECT_EQ(cell->GetFileIndex(), k);
        EXPECT_EQ(cell->GetImageWindow()->ImagePath(), QString::fromStdString(walked_.at(size_t(k)))) << k;
        EXPECT_EQ(cell->Caption().start, FormatSystemTime(list[size_t(k)].group.start)) << k;
    }
    // With 22 entries the last page is 3. Its cells 0 to 3 take entries 16 to 19, and cell 4 would
    // be entry 20.
    page.OnLast();
    EXPECT_EQ(page.Cell(0)->GetFileIndex(), 16);
    EXPECT_EQ(page.Cell(4)->GetFileIndex(), -1) << "the sound-only slot has no picture to show";
}

TEST_F(ThumbnailWalkTest, AProtectedSlotsPromptLeavesTheListFreeAndACancelGoesOn) {
    CDlgPreview& page = MakePage(ProtectedParam());
    page.SetFileList(PublishFoundSlots(ProtectedThenOpenSlot()));

    workspacetest::PromptScript prompts({workspacetest::PromptScript::Cancel()});
    testsupport::ScopedMessageBoxAnswers answers({IDOK});
    WalkOnPage();
    ASSERT_TRUE(PumpUntil([&] { return !answers.Questions().empty(); }));
    // Just the protected slot asks, and it asks once: the cancel is not followed by another
    // prompt.
    EXPECT_EQ(prompts.Shown(), 1);
    ASSERT_EQ(walked_.size(), 2u);
    EXPECT_EQ(walked_[0], "");
    EXPECT_TRUE(ThumbnailFileExists(walked_[1])) << "the walk goes on after a cancel";
    EXPECT_EQ(page.Cell(1)->GetFileIndex(), 1);
    // A cancelled password counts as a failed slot, so the same single box closes the walk.
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].text, T(11081));
}

TEST_F(ThumbnailWalkTest, StoppingTheWorkerDuringThePromptEndsTheWalk) {
    CDlgPreview& page = MakePage(ProtectedParam());
    page.SetFileList(PublishFoundSlots(ProtectedThenOpenSlot()));
    testsupport::ScopedMessageBoxAnswers noBox;
    // WalkOnPage is not used here because the test needs the worker itself in order to stop it;
    // the buttons are disabled for the same reason as there.
    page.EnablePageButtons(false);

    constexpr DWORD kStopTimeoutMs = 5000;
    std::vector<std::string> walked;
    WalkThread walk([&](CThreadBase& worker) { walked = page.GrabPreviewsWorker(worker); });
    // The prompt runs modally: the stop comes from a timer inside its loop.
    int stopped = -1;
    std::chrono::steady_clock::duration stopTook{};
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The timer keeps firing, so this lets Stop run once, and not before the prompt is really
        // open.
        if (stopped >= 0 || workspacetest::OpenPrompts().empty()) return;
        const auto stopAt = std::chrono::steady_clock::now();
        // This blocks the GUI thread while the worker waits for an answer from that same thread.
        // Returning within the limit shows that the stop itself releases the worker, without the
        // prompt being answered.
        stopped = walk.Worker().Stop(kStopTimeoutMs);
        stopTook = std::chrono::steady_clock::now() - stopAt;
    });
    poll.start();
    ASSERT_TRUE(PumpUntil([&] { return stopped >= 0; }));
    EXPECT_EQ(stopped, 1);
    EXPECT_LT(stopTook, std::chrono::milliseconds(kStopTimeoutMs));
    // No WaitDone is needed: once Stop has succeeded the body has returned, and its results may be
    // read.
    EXPECT_TRUE(walk.Done());
    // The prompt is closed by the GUI thread, which was busy in Stop, so it needs events to run
    // before it disappears.
    ASSERT_TRUE(PumpUntil([] { return workspacetest::OpenPrompts().empty(); }));
    // A stopped walk still sends its end message, or the page's buttons would stay disabled.
    ASSERT_TRUE(PumpUntil([&] { return page.GetDlgItem(CDlgPreview::kGo)->isEnabled(); }));
    // The result keeps one place for each slot, even for those the walk never reached.
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(walked[0], "");
    EXPECT_EQ(walked[1], "") << "the walk ended at the stop";
    EXPECT_TRUE(noBox.Questions().empty()) << "a withdrawn prompt is no failure";
}
