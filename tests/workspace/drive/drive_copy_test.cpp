// The removable-drive copy: the plan of which files go where, the job's
// cancel and failure paths, and the main window's copy from a demo drive
// (three slots, one alarm, a stray file) into a folder picked in the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/test_home.h"
#include "tests/workspace/workspace_test_support.h"
#include "platform/gui/device_notices.h"
#include "workspace/drive/drive_copy_job.h"
#include "workspace/drive/drive_copy_plan.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/base/player_messages.h"
#include "workspace/base/workspace_views.h"

namespace {

using workspacetest::FileExists;
using workspacetest::FilesBelow;
using workspacetest::PumpUntil;
using workspacetest::ReadWholeFile;

// Follows a copy from found slots to files on disk. Invented slots go through the alarm filter and
// the planner, which needs no real files; the job is then run on files below the test home, and
// finally the whole chain is started by a message to the main window. A job is used in the order
// Start, wait for IsFinished, Join, Result. In the window tests a timer answers the folder dialog,
// because the test itself is held inside the message call while the dialog is open.
RecordFileEntry SlotOf(const std::vector<std::string>& paths, uint32_t alarm, uint32_t count = 0) {
    RecordFileEntry entry{};
    // strncpy adds no terminator when it stops at 259 characters; the zeroed entry provides it.
    for (size_t i = 0; i < paths.size(); ++i) strncpy(entry.group.paths[i], paths[i].c_str(), 259);
    // A count of 0 means "as many as there are paths"; another value lets a slot claim more files
    // than it names, such as 17 with one path.
    entry.group.count = count ? count : uint32_t(paths.size());
    entry.group.alarmFlag = alarm;
    return entry;
}

TEST(DriveCopyPlanTest, OnlyRecordNamesOfAlarmSlotsGoIntoTheTarget) {
    const std::string a = "/media/x/2016-03-05/H20160305-100100P1A110.264";
    const std::string b = "/media/x/2016-03-05/H20160305-100100P2A110.264";
    const std::vector<RecordFileEntry> found = {
        SlotOf({"/media/x/H20160305-100000P1N110.264"}, 0),
        SlotOf({a, b, "/media/x/notes.txt"}, 1),
        SlotOf({a}, 1, 17),
    };
    const std::vector<RecordFileEntry> alarms = AlarmSlotsOf(found);
    ASSERT_EQ(alarms.size(), 2u);
    const DriveCopyPlan plan = MakeDriveCopyPlan(alarms, "/tmp/target/");
    // The slot claiming seventeen files is skipped as a whole, so its path adds no second pair for
    // the same file. The stray notes.txt is left out of its slot without making that slot a
    // skipped one.
    EXPECT_EQ(plan.skippedGroups, 1);
    ASSERT_EQ(plan.pairs.size(), 2u);
    EXPECT_EQ(plan.pairs[0].source, a);
    // Just the file name is kept; the day folder of the source does not appear below the target.
    EXPECT_EQ(plan.pairs[0].destination, "/tmp/target/H20160305-100100P1A110.264");
    EXPECT_EQ(plan.pairs[1].destination, "/tmp/target/H20160305-100100P2A110.264");

    // A path without its terminator names nothing.
    RecordFileEntry unterminated = SlotOf({a}, 1);
    // Fills the array to its last byte, so a reader looking for the end must stop at the array's
    // size.
    memset(unterminated.group.paths[0], 'H', sizeof unterminated.group.paths[0]);
    EXPECT_TRUE(MakeDriveCopyPlan({unterminated}, "/tmp/target/").pairs.empty());
}

class DriveCopyJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so that files left by one job test cannot show up when
        // another lists its output folder.
        folder_ = testsupport::HomeRoot() + "/job_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder_ + "out")));
    }
    std::string folder_;
};

TEST_F(DriveCopyJobTest, CancelBetweenChunksRemovesThePartialFileAndKeepsFinishedOnes) {
    const std::string first = folder_ + "first.bin";
    QFile file(QString::fromStdString(first));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One and a half chunks, so the finished copy includes a last chunk that is not full.
    file.write(QByteArray(3 * int(DriveCopyJob::kChunkBytes) / 2, 'a'));
    file.close();
    // The second source is large enough (64 chunks, sparse) that the cancel,
    // sent as soon as its partial file appears, lands mid-file. A FIFO would
    // hold the copy still, but sources that are no regular files are refused.
    const std::string second = folder_ + "second.bin";
    const int sparse = open(second.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(sparse, 0);
    // Sets the length without writing data, so the large source costs hardly any disk space. The
    // product is formed in off_t to keep it from overflowing a narrower type.
    ASSERT_EQ(ftruncate(sparse, off_t{64} * off_t(DriveCopyJob::kChunkBytes)), 0);
    close(sparse);
    DriveCopyJob job;
    ASSERT_TRUE(job.Start({{first, folder_ + "out/first.bin"}, {second, folder_ + "out/second.bin"}}));
    while (FilesBelow(folder_ + "out").size() < 2 && !job.IsFinished()) std::this_thread::yield();
    // Two output files mean the first copy is complete and the second has begun. The wait also
    // ends when the job finishes, so a job that fails early cannot hang the test.
    job.Cancel();
    ASSERT_TRUE(PumpUntil([&] { return job.IsFinished(); }));
    // Waits for the worker to end, so that the result read next is final.
    job.Join();
    const DriveCopyJob::Outcome outcome = job.Result();
    // A cancel is reported apart from a failure, and the file completed before it still counts as
    // copied.
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.copied, 1);
    EXPECT_EQ(FilesBelow(folder_ + "out"), std::vector<std::string>{folder_ + "out/first.bin"});
    EXPECT_EQ(ReadWholeFile(folder_ + "out/first.bin"), ReadWholeFile(first));
}

TEST_F(DriveCopyJobTest, AWriteFailingPartWayLeavesNoPartialFile) {
    const std::string source = folder_ + "big.bin";
    QFile file(QString::fromStdString(source));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3 * int(DriveCopyJob::kChunkBytes), 'b'));
    file.close();
    // A child whose files may not grow beyond one and a half chunks.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action for this signal would kill the child at the size limit. Ignored, it
        // lets the write return an error, which is the path under test.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{DriveCopyJob::kChunkBytes * 3 / 2, DriveCopyJob::kChunkBytes * 3 / 2};
        // Set in the child, so the limit does not touch the test process or later tests.
        setrlimit(RLIMIT_FSIZE, &limit);
        std::atomic<bool> cancel{false};
        // Leaves without running the exit handlers copied from the parent. The exit code carries
        // the verdict: 0 if the copy reported -1, otherwise 1.
        _exit(DriveCopyJob::CopyOne({source, folder_ + "out/big.bin"}, cancel) == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells a normal exit from death by a signal, for which the exit code would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(FilesBelow(folder_ + "out").empty());
    // A source that cannot be read fails too, and an existing destination is kept.
    std::atomic<bool> cancel{false};
    EXPECT_EQ(DriveCopyJob::CopyOne({folder_ + "missing", folder_ + "out/missing"}, cancel), -1);
    // The source serves as its own destination: it already exists, so the result is 0, neither a
    // copy nor an error.
    EXPECT_EQ(DriveCopyJob::CopyOne({source, source}, cancel), 0);
    cancel = true;
    // The flag is set before the call, so this is a cancel without any copying; -2 keeps it apart
    // from the -1 of a failure.
    EXPECT_EQ(DriveCopyJob::CopyOne({source, folder_ + "out/cancelled"}, cancel), -2);
    EXPECT_TRUE(FilesBelow(folder_ + "out").empty());
}

// Runs the copy through a real main window, with a timer standing in for the user at the folder
// dialog.
class DriveCopyWindowTest : public workspacetest::PlayerTest {
protected:
    void TearDown() override {
        // The timer goes first so that it cannot fire while the window is being destroyed, and the
        // window goes before the base class clears up.
        poll_.stop();
        window_.reset();
        PlayerTest::TearDown();
    }
    // A demo drive: three ten-second slots, the second (or none) an alarm, and a stray file.
    static std::string MakeDrive(const std::string& name, int alarmSlot) {
        const std::string root = testsupport::HomeRoot() + "/" + name;
        demo::DemoOptions options;
        options.slotSeconds = 10;
        options.alarmSlot = alarmSlot;
        std::string error;
        // EXPECT rather than ASSERT, because a function that returns a value cannot use the early
        // return of ASSERT.
        EXPECT_TRUE(demo::WriteDemoRecordings(root, options, error)) << error;
        // Lies in the same day folder as the recordings, so a copy of the whole folder would be
        // noticed.
        QFile stray(QString::fromStdString(root + "/2016-03-05/notes.txt"));
        EXPECT_TRUE(stray.open(QIODevice::WriteOnly));
        return root + "/";
    }
    CLumbraDlg& Make() {
        window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry_);
        window_->resize(1000, 700);
        window_->show();
        return *window_;
    }
    // Picks `target` in each folder dialog that shows; counts the dialogs.
    void AnswerPicker(const QString& target) {
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this, target] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                // A closed dialog can stay among the top-level widgets for a while; skipping
                // hidden ones avoids counting it twice.
                if (dialog == nullptr || !dialog->isVisible()) continue;
                ++pickers_;
                pickerTitle_ = dialog->windowTitle();
                // accept() would check the folder against the dialog's
                // model, which fills in the background.
                dialog->setDirectory(target);
                // QFileDialog makes done() protected, while QDialog has it public, hence the cast.
                static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
            }
        });
        poll_.start();
    }

    FilePanelViews filePanel_;
    TelemetryViews telemetry_;
    // Declared after the two view objects it is built with, so it is destroyed before them.
    std::unique_ptr<CLumbraDlg> window_;
    QTimer poll_;
    int pickers_ = 0;
    QString pickerTitle_;
};

TEST_F(DriveCopyWindowTest, TheAlarmSlotsFilesAreCopiedAnExistingOneKeptAndTheTargetOpens) {
    const std::string drive = MakeDrive("drive_alarm", 1);
    const std::string target = testsupport::HomeRoot() + "/copied/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(target)));
    // Has the name of one of the alarm slot's own files, so the copy meets a destination that
    // already exists.
    const std::string kept = target + "H20160305-100010P1A210.264";
    QFile keep(QString::fromStdString(kept));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();

    CLumbraDlg& window = Make();
    AnswerPicker(QString::fromStdString(target));
    const QString driveText = QString::fromStdString(drive);
    // The message carries the address of the string, which must live until the call returns. The
    // copy is complete by then, so the files can be checked at once.
    EXPECT_EQ(SendAppMessage(window, WM_PLAYER_USB_COPY, WPARAM(&driveText), 0), 1);
    EXPECT_EQ(pickers_, 1);
    EXPECT_EQ(pickerTitle_, QString::fromUtf8("选择目标文件路径"));
    const std::vector<std::string> copied = FilesBelow(target);
    // Three new files and the one that was already there.
    ASSERT_EQ(copied.size(), 4u);
    for (const std::string& path : copied) {
        const std::string name = path.substr(target.size());
        // The first sixteen characters are the slot's date and time. The alarm slot is the second
        // of the ten-second slots, so it starts at 10:00:10.
        EXPECT_EQ(name.substr(0, 16), "H20160305-100010") << name;
        if (path != kept) EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(drive + "2016-03-05/" + name)) << name;
    }
    EXPECT_EQ(ReadWholeFile(kept), "mine");
    // The target is loaded in the background after the copy, so the list is awaited: one slot
    // shown and the loading display gone.
    ASSERT_TRUE(PumpUntil([&] { return window.ShownFiles().size() == 1 && !window.IsLoadingVisible(); }));
}

TEST_F(DriveCopyWindowTest, ADriveWithoutAlarmSlotsShowsNoPicker) {
    const std::string drive = MakeDrive("drive_quiet", -1);
    CLumbraDlg& window = Make();
    // Armed although no dialog is expected: one that did open would be closed and counted instead
    // of blocking the test.
    AnswerPicker(QString::fromStdString(testsupport::HomeRoot()));
    const QString driveText = QString::fromStdString(drive);
    EXPECT_EQ(SendAppMessage(window, WM_PLAYER_USB_COPY, WPARAM(&driveText), 0), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(pickers_, 0);
    // A message without a drive string is still answered with 1.
    EXPECT_EQ(SendAppMessage(window, WM_PLAYER_USB_COPY, 0, 0), 1);
}

// Records the volume notices the main window forwards.
class NoticedFilePanel : public FilePanelViews, public CriteriaSeam {
public:
    // One object plays both parts, so the panel needs no separate criteria object.
    CriteriaSeam& Criteria() override { return *this; }
    void OnDeviceChange(WPARAM event, const DeviceNotice& notice) override {
        events.push_back(event);
        folders.push_back(notice.mountFolder);
    }
    std::vector<WPARAM> events;
    std::vector<std::string> folders;
};

TEST_F(DriveCopyWindowTest, VolumeNoticesReachTheFilePanelAndTheStartGoesOn) {
    // Declared before the window, which uses it until its own destruction.
    NoticedFilePanel panel;
    CLumbraDlg window(panel, telemetry_);
    window.OnInitDialog();
    EXPECT_FALSE(window.windowTitle().isEmpty());
    DeviceNotice notice;
    notice.event = DBT_DEVICEARRIVAL;
    notice.type = DBT_DEVTYP_VOLUME;
    notice.mountFolder = "/media/u/MY STICK/";
    PostAppMessage(window.Target(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0, MakePayload<DeviceNotice>(notice));
    // Delivers the posted notice at once, without running an event loop.
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_EQ(panel.events, std::vector<WPARAM>{DBT_DEVICEARRIVAL});
    EXPECT_EQ(panel.folders, std::vector<std::string>{"/media/u/MY STICK/"});
    // The same event without its notice is answered with 0 and not forwarded, so the count stays
    // at one.
    EXPECT_EQ(SendAppMessage(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0), 0);
    EXPECT_EQ(panel.events.size(), 1u);
}

}  // namespace
