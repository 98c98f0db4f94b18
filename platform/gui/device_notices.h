// Notices of removable volumes coming and going, posted to a window as
// WM_DEVICECHANGE with an owned DeviceNotice. The mount table of this
// process is watched (the kernel flags it on every change) and read again
// each time: a block-device mount that appears is an arrival, one that goes
// a removal; mounts present at the start send nothing, and a remount
// elsewhere is a removal and an arrival. GUI thread only.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/mount_table.h"
#include "platform/gui/app_message.h"

constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr int DBT_DEVTYP_VOLUME = 2;
constexpr int DBT_DEVTYP_DEVICEINTERFACE = 5;

// WM_DEVICECHANGE's payload; wParam carries the event as well.
struct DeviceNotice {
    WPARAM event = 0;
    int type = 0;
    std::string mountFolder;  // ends in '/'; raw bytes of the mount table
    std::string devicePath;   // the mount's source
};

// Where the mount table comes from: its text now, and a descriptor the
// kernel flags (POLLPRI) when it changes, or -1 for none.
class MountTableSource {
public:
    virtual ~MountTableSource() = default;
    virtual std::string Read() = 0;
    virtual int ChangeFd() const { return -1; }
};

// /proc/self/mounts.
class ProcMountTableSource : public MountTableSource {
public:
    ProcMountTableSource();
    ~ProcMountTableSource() override;
    std::string Read() override;
    int ChangeFd() const override { return fd_; }

private:
    int fd_ = -1;
};

// Devices added and removed (the subsystems "usb" and "block"): a
// descriptor that turns readable when events wait, or -1 when the source
// could not start, and the events waiting.
class DeviceEventSource {
public:
    struct Event {
        bool added = false;
        std::string devicePath;
    };
    virtual ~DeviceEventSource() = default;
    virtual int Fd() const = 0;
    virtual std::vector<Event> TakeEvents() = 0;
};

// The kernel's device events as udev passes them on.
class UdevDeviceSource : public DeviceEventSource {
public:
    UdevDeviceSource();
    ~UdevDeviceSource() override;
    int Fd() const override;
    std::vector<Event> TakeEvents() override;

private:
    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
};

class DeviceNotices : public QObject {
public:
    // Reads the table once (those mounts send nothing) and watches it, and
    // the device events when given. A device source that could not start
    // writes one warning line; the volumes are watched all the same.
    DeviceNotices(MessageTarget target, std::unique_ptr<MountTableSource> mounts,
                  std::unique_ptr<DeviceEventSource> devices = nullptr, QObject* parent = nullptr);
    ~DeviceNotices() override;

    // Reads the table again and posts one notice per volume that went, then
    // one per volume that came. Returns the number posted.
    int OnMountTableChanged();
    // Posts one device-interface notice per waiting device event.
    int OnDeviceEvents();

private:
    static std::vector<core::MountEntry> BlockDeviceMounts(const std::string& table);
    void Post(WPARAM event, const core::MountEntry& entry);

    MessageTarget target_;
    std::unique_ptr<MountTableSource> mounts_;
    std::vector<core::MountEntry> known_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<DeviceEventSource> devices_;
    std::unique_ptr<QSocketNotifier> deviceNotifier_;
    int posted_ = 0;
};
