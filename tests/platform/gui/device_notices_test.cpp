// Volume notices from a fed mount table: arrivals and removals of block
// devices only, escaped labels decoded, the start's mounts silent.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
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

}  // namespace
