// The removable-drive copy: the drive's alarm slots, a target folder, the
// copy on a worker behind a modal progress dialog, then the target opened
// when everything arrived.
#include "workspace/window/lumbra_dlg.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QProgressDialog>
#include <QTimer>

#include "foundation/helpers/log.h"
#include "platform/gui/device_notices.h"
#include "workspace/base/workspace_views.h"
#include "workspace/drive/drive_copy_job.h"
#include "workspace/drive/drive_copy_plan.h"
#include "workspace/open/open_steps.h"
#include "workspace/base/player_messages.h"

void CLumbraDlg::RegisterDriveMessages() {
    OnMessage(WM_PLAYER_USB_COPY, [this](AppMessage& m) {
        // The string is copied before the call because OnDriveCopy runs nested event loops in its
        // dialogs, and its own copy stays valid through them whatever becomes of the sender's
        // string. A null pointer is skipped, and the answer is 1 either way.
        if (const auto* drive = reinterpret_cast<const QString*>(m.WParam())) OnDriveCopy(QString(*drive));
        return LRESULT(1);
    });
}

// Scans the drive right here on the GUI thread into a local OpenResult, so the lists the window
// shows stay untouched unless the final StartOpenFolder replaces them. A drive without alarm slots
// ends the request before a dialog appears.
void CLumbraDlg::OnDriveCopy(const QString& drive) {
    usbList_.clear();
    OpenResult found = OpenSeed(1, OpenResult{});
    OpenRecordFolder(drive, 1, found, nullptr);
    usbList_ = AlarmSlotsOf(found.allFiles);
    if (usbList_.empty()) return;
    const QString chosen = QFileDialog::getExistingDirectory(this, QString::fromUtf8("选择目标文件路径"));
    if (chosen.isEmpty()) return;
    // The plan gets the target as a prefix ending in a slash: "/media/out" becomes "/media/out/",
    // while "/" stays as it is.
    const QString target = chosen.endsWith('/') ? chosen : chosen + '/';
    const DriveCopyPlan plan = MakeDriveCopyPlan(usbList_, target.toStdString());
    const DriveCopyJob::Outcome outcome = RunDriveCopy(plan.pairs);
    if (outcome.failed || outcome.cancelled) {
        CLog::Write(CLog::GetInstance(), 1, "CLumbraDlg::OnDriveCopy: %d copied, %s", outcome.copied,
                    outcome.failed ? "a file failed" : "cancelled");
        return;
    }
    StartOpenFolder(target, 1);
}

DriveCopyJob::Outcome CLumbraDlg::RunDriveCopy(const std::vector<DriveCopyPair>& pairs) {
    driveCopy_ = std::make_unique<DriveCopyJob>();
    DriveCopyJob& job = *driveCopy_;
    QProgressDialog progress(this);
    progress.setWindowModality(Qt::ApplicationModal);
    // By default the dialog resets and hides itself once the value reaches the maximum. With both
    // switched off it stays up until the poll sees the job finished.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(0);
    progress.setRange(0, int(pairs.size()));
    // Cancelling does not quit the loop. The poll still has to see IsFinished, so a cancelled copy
    // also passes through Join and Result.
    QObject::connect(&progress, &QProgressDialog::canceled, [&job] { job.Cancel(); });
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        progress.setValue(job.Done());
        progress.setLabelText(QStringLiteral("%1\n%2 / %3").arg(job.CurrentName()).arg(job.Done()).arg(job.Total()));
        if (job.IsFinished()) loop.quit();
    });
    // Must return before loop.exec(): the poll is the one thing that quits the loop, and it does
    // so only for a finished job.
    if (!job.Start(pairs)) return DriveCopyJob::Outcome{0, 0, true, false};
    progress.show();
    poll.start();
    loop.exec();
    // The result is read after the join and copied out before driveCopy_ is reset, since job is a
    // reference into it.
    job.Join();
    const DriveCopyJob::Outcome outcome = job.Result();
    driveCopy_.reset();
    return outcome;
}

void CLumbraDlg::RegisterDeviceNotices() {
    OnMessage(WM_DEVICECHANGE, [this](AppMessage& m) {
        const DeviceNotice* notice = m.Payload<DeviceNotice>();
        if (notice == nullptr) {
            CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg::OnDeviceChange: no notice");
            return LRESULT(0);
        }
        filePanel_.Criteria().OnDeviceChange(m.WParam(), *notice);
        return LRESULT(1);
    });
    // Created after the handler above is registered, so that even its first notice finds a
    // receiver.
    deviceNotices_ = std::make_unique<DeviceNotices>(Target(), std::make_unique<ProcMountTableSource>(),
                                                     std::make_unique<UdevDeviceSource>());
}
