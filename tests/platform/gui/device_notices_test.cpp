// Volume notices from a fed mount table: arrivals and removals of block
// devices only, escaped labels decoded, the start's mounts silent.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <unistd.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/gui/device_notices.h"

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

}  // namespace
