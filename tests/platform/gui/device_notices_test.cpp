// Volume notices from a fed mount table: arrivals and removals of block
// devices only, escaped labels decoded, the start's mounts silent; and a
// real ext2 image loop-mounted in a private mount namespace, noticed through
// the watched mount table.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/gui/device_notices.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"
#include "tests/support/wait_until.h"

namespace {

class FedMountTable : public MountTableSource {
public:
    explicit FedMountTable(std::string* text) : text_(text) {}
    std::string Read() override { return *text_; }

private:
    std::string* text_;
};

class NoticeCollector : public QObject, public MessageReceiver {
public:
    NoticeCollector() : MessageReceiver(this) {
        OnMessage(WM_DEVICECHANGE, [this](AppMessage& m) {
            const DeviceNotice* notice = m.Payload<DeviceNotice>();
            EXPECT_NE(notice, nullptr);
            if (notice == nullptr) return LRESULT(0);
            EXPECT_EQ(m.WParam(), notice->event);
            EXPECT_EQ(notice->type, DBT_DEVTYP_VOLUME);
            seen.push_back((notice->event == DBT_DEVICEARRIVAL ? "+" : "-") + notice->mountFolder + " " +
                           notice->devicePath);
            return LRESULT(1);
        });
    }
    std::vector<std::string> seen;
};

TEST(DeviceNoticesTest, BlockDeviceMountsThatComeAndGoAreNoticedInOrder) {
    const std::string base =
        "proc /proc proc rw 0 0\n/dev/sda1 / ext4 rw 0 0\n";
    std::string table = base;
    NoticeCollector collector;
    DeviceNotices notices(collector.Target(), std::make_unique<FedMountTable>(&table));
    struct Step {
        const char* name;
        std::string table;
        std::vector<std::string> seen;
    };
    const Step steps[] = {
        {"nothing changed", base, {}},
        {"a stick with a blank in its label", base + "/dev/sdb1 /media/u/MY\\040STICK vfat rw 0 0\n",
         {"+/media/u/MY STICK/ /dev/sdb1"}},
        {"tmpfs is no volume", base + "/dev/sdb1 /media/u/MY\\040STICK vfat rw 0 0\ntmpfs /run/x tmpfs rw 0 0\n", {}},
        {"options only", base + "/dev/sdb1 /media/u/MY\\040STICK vfat ro 0 0\n", {}},
        {"a remount elsewhere", base + "/dev/sdb1 /mnt/stick vfat rw 0 0\n",
         {"-/media/u/MY STICK/ /dev/sdb1", "+/mnt/stick/ /dev/sdb1"}},
        {"removed", base, {"-/mnt/stick/ /dev/sdb1"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        table = step.table;
        collector.seen.clear();
        EXPECT_EQ(notices.OnMountTableChanged(), int(step.seen.size()));
        QCoreApplication::sendPostedEvents(&collector);
        EXPECT_EQ(collector.seen, step.seen);
    }
}

TEST(DeviceNoticesTest, TheProcessMountTableIsReadAndWatched) {
    ProcMountTableSource source;
    EXPECT_GE(source.ChangeFd(), 0);
    const std::string first = source.Read();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(source.Read(), first);
    // Mounts present at the start send nothing.
    NoticeCollector collector;
    DeviceNotices notices(collector.Target(), std::make_unique<ProcMountTableSource>());
    EXPECT_EQ(notices.OnMountTableChanged(), 0);
}

// Device events fed through a pipe's read end, or a source that failed.
class FedDevices : public DeviceEventSource {
public:
    FedDevices(int fd, std::vector<Event> events) : fd_(fd), events_(std::move(events)) {}
    int Fd() const override { return fd_; }
    std::vector<Event> TakeEvents() override { return std::exchange(events_, {}); }

private:
    int fd_;
    std::vector<Event> events_;
};

TEST(DeviceNoticesTest, DeviceEventsBecomeInterfaceNoticesAndAFailedSourceLeavesTheVolumes) {
    std::string table = "/dev/sda1 / ext4 rw 0 0\n";
    NoticeCollector collector;
    int seenType = 0;
    collector.OnMessage(WM_DEVICECHANGE, [&](AppMessage& m) {
        const DeviceNotice* notice = m.Payload<DeviceNotice>();
        seenType = notice->type;
        collector.seen.push_back((m.WParam() == DBT_DEVICEARRIVAL ? "+" : "-") + notice->devicePath);
        return LRESULT(1);
    });
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    DeviceNotices notices(collector.Target(), std::make_unique<FedMountTable>(&table),
                          std::make_unique<FedDevices>(pipeFds[0], std::vector<DeviceEventSource::Event>{
                                                                        {true, "/devices/usb1/1-1"},
                                                                        {false, "/devices/usb1/1-1"}}));
    EXPECT_EQ(notices.OnDeviceEvents(), 2);
    QCoreApplication::sendPostedEvents(&collector);
    EXPECT_EQ(collector.seen, (std::vector<std::string>{"+/devices/usb1/1-1", "-/devices/usb1/1-1"}));
    EXPECT_EQ(seenType, DBT_DEVTYP_DEVICEINTERFACE);

    collector.seen.clear();
    DeviceNotices withoutDevices(collector.Target(), std::make_unique<FedMountTable>(&table),
                                 std::make_unique<FedDevices>(-1, std::vector<DeviceEventSource::Event>{{true, "x"}}));
    EXPECT_EQ(withoutDevices.OnDeviceEvents(), 0);
    table += "/dev/sdc1 /media/c ext2 rw 0 0\n";
    EXPECT_EQ(withoutDevices.OnMountTableChanged(), 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

// Set for the copy of this program that runs inside a private mount
// namespace; the mounts it makes vanish with it and never reach the host.
constexpr const char* kInsideMountNamespace = "CORVANE_DEVICE_NOTICES_IN_MOUNT_NAMESPACE";

// Runs inside the namespace: a fresh ext2 image mounted through a loop device
// on a folder with a blank in its name must arrive through the watched table
// (the kernel's flag on /proc/self/mounts, not a direct re-read), and leave
// again on unmount with the same device.
void LoopMountAnImageAndWatchIt() {
    const std::string image = testsupport::HomeRoot() + "/stick.img";
    const std::string mountFolder = testsupport::HomeRoot() + "/MY STICK";
    std::filesystem::create_directories(mountFolder);
    { std::ofstream(image, std::ios::binary); }
    std::filesystem::resize_file(image, 4 << 20);
    // Outside a login shell root's PATH may lack the sbin folders.
    const std::string mkfs = access("/usr/sbin/mkfs.ext2", X_OK) == 0 ? "/usr/sbin/mkfs.ext2" : "mkfs.ext2";
    const testsupport::ToolOutput made = testsupport::RunTool({mkfs, "-q", "-F", image});
    if (made.exitCode != 0) GTEST_SKIP() << "mkfs.ext2 (e2fsprogs) is needed: " << made.err;

    NoticeCollector collector;
    DeviceNotices notices(collector.Target(), std::make_unique<ProcMountTableSource>());
    const testsupport::ToolOutput mounted = testsupport::RunTool({"mount", "-o", "loop", image, mountFolder});
    if (mounted.exitCode != 0) GTEST_SKIP() << "no loop device could be mounted: " << mounted.err;
    const auto noticed = [&] {
        QCoreApplication::processEvents();
        return !collector.seen.empty();
    };
    ASSERT_TRUE(testsupport::WaitUntil(noticed));
    ASSERT_EQ(collector.seen.size(), 1u);
    const std::string arrival = "+" + mountFolder + "/ ";
    ASSERT_TRUE(collector.seen[0].starts_with(arrival + "/dev/loop")) << collector.seen[0];
    const std::string device = collector.seen[0].substr(arrival.size());

    collector.seen.clear();
    const testsupport::ToolOutput unmounted = testsupport::RunTool({"umount", mountFolder});
    ASSERT_EQ(unmounted.exitCode, 0) << unmounted.err;
    ASSERT_TRUE(testsupport::WaitUntil(noticed));
    EXPECT_EQ(collector.seen, std::vector<std::string>{"-" + mountFolder + "/ " + device});
}

std::string ThisProgram() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

TEST(DeviceNoticesTest, ALoopMountedImageArrivesAndLeaves) {
    if (std::getenv(kInsideMountNamespace) != nullptr) {
        LoopMountAnImageAndWatchIt();
        return;
    }
    if (geteuid() != 0) GTEST_SKIP() << "loop-mounting an image needs root";
    // This test again, in a copy of the program inside a private mount namespace.
    testsupport::ScopedEnv inside(kInsideMountNamespace, "1");
    // A home of its own: the copy's tool runs would reuse this one's file names.
    testsupport::ScopedEnv ownHome("CORVANE_TEST_HOME", nullptr);
    const testsupport::ToolOutput run =
        testsupport::RunTool({"unshare", "--mount", "--propagation", "private", ThisProgram(),
                              "--gtest_filter=DeviceNoticesTest.ALoopMountedImageArrivesAndLeaves"});
    if (run.exitCode < 0) GTEST_SKIP() << "unshare (util-linux) is needed";
    if (run.err.starts_with("unshare:")) GTEST_SKIP() << "no private mount namespace: " << run.err;
    if (run.out.find("[  SKIPPED ] 1 test") != std::string::npos) GTEST_SKIP() << run.out;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test."), std::string::npos) << run.out << run.err;
}

}  // namespace
