#include "platform/gui/device_notices.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/fd_io.h"

ProcMountTableSource::ProcMountTableSource() { fd_ = open("/proc/self/mounts", O_RDONLY | O_CLOEXEC); }

ProcMountTableSource::~ProcMountTableSource() {
    if (fd_ >= 0) close(fd_);
}

std::string ProcMountTableSource::Read() {
    // Reading from the start again also clears the change flag.
    std::string text;
    if (fd_ < 0 || lseek(fd_, 0, SEEK_SET) != 0 || !core::ReadToEnd(fd_, text)) return {};
    return text;
}

DeviceNotices::DeviceNotices(MessageTarget target, std::unique_ptr<MountTableSource> mounts, QObject* parent)
    : QObject(parent), target_(std::move(target)), mounts_(std::move(mounts)) {
    known_ = BlockDeviceMounts(mounts_->Read());
    if (mounts_->ChangeFd() >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(mounts_->ChangeFd(), QSocketNotifier::Exception);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnMountTableChanged(); });
    }
}

DeviceNotices::~DeviceNotices() = default;

std::vector<core::MountEntry> DeviceNotices::BlockDeviceMounts(const std::string& table) {
    std::vector<core::MountEntry> volumes;
    for (core::MountEntry& entry : core::ParseMountTable(table))
        if (core::IsBlockDeviceMount(entry)) volumes.push_back(std::move(entry));
    return volumes;
}

int DeviceNotices::OnMountTableChanged() {
    std::vector<core::MountEntry> now = BlockDeviceMounts(mounts_->Read());
    const core::MountChanges changes = core::DiffMounts(known_, now);
    known_ = std::move(now);
    posted_ = 0;
    for (const core::MountEntry& entry : changes.removed) Post(DBT_DEVICEREMOVECOMPLETE, entry);
    for (const core::MountEntry& entry : changes.added) Post(DBT_DEVICEARRIVAL, entry);
    return posted_;
}

void DeviceNotices::Post(WPARAM event, const core::MountEntry& entry) {
    DeviceNotice notice;
    notice.event = event;
    notice.type = DBT_DEVTYP_VOLUME;
    notice.mountFolder = entry.mountFolder.ends_with('/') ? entry.mountFolder : entry.mountFolder + '/';
    notice.devicePath = entry.source;
    posted_ += PostAppMessage(target_, WM_DEVICECHANGE, event, 0, MakePayload<DeviceNotice>(std::move(notice)));
}
