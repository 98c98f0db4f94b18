/*
 * Turns changes of the mount table and udev device events into WM_DEVICECHANGE messages for one
 * target. Each source offers a descriptor, and a socket notifier on it calls the matching handler
 * from the Qt event loop. For mounts, the handler compares a fresh reading with the list kept from
 * the last one; device events are passed on one by one without such a memory. Either source may
 * lack a descriptor, and the other then works alone.
 */
#include "platform/gui/device_notices.h"

#include <fcntl.h>
#include <unistd.h>

#include <libudev.h>

#include <cerrno>
#include <cstring>

#include "platform/core/fd_io.h"
#include "platform/core/log_sink.h"

// The descriptor stays open for the object's life because it is both watched and read. If opening
// fails it is -1, so no notifier is made and Read returns empty text.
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

UdevDeviceSource::UdevDeviceSource() {
    udev_ = udev_new();
    if (udev_ == nullptr) return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    // The two filters add up: a device of either subsystem passes. They are set before receiving
    // is enabled, so no unfiltered events are queued.
    if (monitor_ == nullptr || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "block", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        if (monitor_ != nullptr) udev_monitor_unref(monitor_);
        // A null monitor is the sign of failure: Fd() gives -1 and TakeEvents an empty list.
        monitor_ = nullptr;
    }
}

UdevDeviceSource::~UdevDeviceSource() {
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    if (udev_ != nullptr) udev_unref(udev_);
}

int UdevDeviceSource::Fd() const { return monitor_ != nullptr ? udev_monitor_get_fd(monitor_) : -1; }

std::vector<DeviceEventSource::Event> UdevDeviceSource::TakeEvents() {
    std::vector<Event> events;
    if (monitor_ == nullptr) return events;
    // Takes events until none is left, as the notifier would fire again for any still waiting.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        const char* path = udev_device_get_devpath(device);
        // Other actions, such as "change", are dropped, but their device is still released below.
        // The path belongs to the device, so it is copied into the event before the unref.
        if (action != nullptr && (strcmp(action, "add") == 0 || strcmp(action, "remove") == 0))
            events.push_back({strcmp(action, "add") == 0, path != nullptr ? path : ""});
        udev_device_unref(device);
    }
    return events;
}

DeviceNotices::DeviceNotices(MessageTarget target, std::unique_ptr<MountTableSource> mounts,
                             std::unique_ptr<DeviceEventSource> devices, QObject* parent)
    : QObject(parent), target_(std::move(target)), mounts_(std::move(mounts)), devices_(std::move(devices)) {
    // This first list is the baseline for later comparisons, so it is read before the watching
    // starts.
    known_ = BlockDeviceMounts(mounts_->Read());
    if (mounts_->ChangeFd() >= 0) {
        // Exception is the notifier type that matches POLLPRI; a Read notifier would not wait for
        // table changes.
        notifier_ = std::make_unique<QSocketNotifier>(mounts_->ChangeFd(), QSocketNotifier::Exception);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnMountTableChanged(); });
    }
    if (devices_ && devices_->Fd() < 0) {
        core::WriteLogLine(1, "DeviceNotices: no device monitor; removable volumes are still watched");
        devices_.reset();
    }
    if (devices_) {
        deviceNotifier_ = std::make_unique<QSocketNotifier>(devices_->Fd(), QSocketNotifier::Read);
        QObject::connect(deviceNotifier_.get(), &QSocketNotifier::activated, this, [this] { OnDeviceEvents(); });
    }
}

int DeviceNotices::OnDeviceEvents() {
    if (!devices_) return 0;
    int posted = 0;
    for (const DeviceEventSource::Event& event : devices_->TakeEvents()) {
        // mountFolder stays empty in these notices, so a receiver has to look at type before using
        // it.
        DeviceNotice notice;
        notice.event = event.added ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
        notice.type = DBT_DEVTYP_DEVICEINTERFACE;
        notice.devicePath = event.devicePath;
        const WPARAM kind = notice.event;
        posted += PostAppMessage(target_, WM_DEVICECHANGE, kind, 0, MakePayload<DeviceNotice>(std::move(notice)));
    }
    return posted;
}

// Members are destroyed in reverse order of declaration, so each notifier goes before the source
// that owns its descriptor.
DeviceNotices::~DeviceNotices() = default;

std::vector<core::MountEntry> DeviceNotices::BlockDeviceMounts(const std::string& table) {
    std::vector<core::MountEntry> volumes;
    for (core::MountEntry& entry : core::ParseMountTable(table))
        if (core::IsBlockDeviceMount(entry)) volumes.push_back(std::move(entry));
    return volumes;
}

int DeviceNotices::OnMountTableChanged() {
    std::vector<core::MountEntry> now = BlockDeviceMounts(mounts_->Read());
    // The comparison has to come before known_ takes the new list.
    const core::MountChanges changes = core::DiffMounts(known_, now);
    known_ = std::move(now);
    // Post adds to this counter, so it starts from zero for each reading.
    posted_ = 0;
    for (const core::MountEntry& entry : changes.removed) Post(DBT_DEVICEREMOVECOMPLETE, entry);
    for (const core::MountEntry& entry : changes.added) Post(DBT_DEVICEARRIVAL, entry);
    return posted_;
}

void DeviceNotices::Post(WPARAM event, const core::MountEntry& entry) {
    DeviceNotice notice;
    notice.event = event;
    notice.type = DBT_DEVTYP_VOLUME;
    // "/media/usb" becomes "/media/usb/", while the root "/" stays as it is.
    notice.mountFolder = entry.mountFolder.ends_with('/') ? entry.mountFolder : entry.mountFolder + '/';
    notice.devicePath = entry.source;
    posted_ += PostAppMessage(target_, WM_DEVICECHANGE, event, 0, MakePayload<DeviceNotice>(std::move(notice)));
}
