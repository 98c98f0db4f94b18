// The other windows' requests to the main window: the calendar's day, the
// record configuration, the log page's play request and the find-file
// command.
#include "workspace/window/lumbra_dlg.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/core/clock.h"
#include "texts/gps_tool.h"
#include "workspace/engine/av_player.h"
#include "platform/core/codec.h"
#include "workspace/window/dlg_top.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/wall/wnd_video.h"
#include "workspace/base/player_messages.h"
#include "workspace/base/workspace_views.h"

void CLumbraDlg::RegisterRequestMessages() {
    OnMessage(WM_PLAYER_CALENDAR, [this](AppMessage& m) {
        if (m.WParam() == kCalendarDay) OnCalendar();
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_RECORD_CONFIG, [this](AppMessage& m) {
        // Passed on to the file page with both parameters unchanged.
        PostAppMessage(filePanel_.FilePage().FilePageTarget(), WM_PLAYER_RECORD_CONFIG, m.WParam(), m.LParam());
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_LOG_PLAY, [this](AppMessage& m) {
        return OnLogPlay(reinterpret_cast<const SYSTEMTIME*>(m.WParam()));
    });
    OnMessage(WM_PLAYER_USB_OPEN, [this](AppMessage& m) {
        // The whole open runs on the open worker and hands its lists to the
        // wall and the picker, as any other folder open does.
        if (const auto* folder = reinterpret_cast<const QString*>(m.WParam())) StartOpenFolder(*folder, 1);
        return LRESULT(1);
    });
}

// Looks up the selected date among the days of the last open and opens the folder of the first
// match. A day without recordings does nothing.
void CLumbraDlg::OnCalendar() {
    const SYSTEMTIME day = telemetry_.Calendar().GetSelectedDate();
    QString path;
    {
        CAutoLock lock(&listLock_);
        for (const ZIDERO_DAY_INFO& info : lists_.days) {
            if (info.year == day.wYear && info.month == day.wMonth && info.day == day.wDay) {
                // The path is a fixed array that may be full to its last byte without a
                // terminator, so strnlen bounds the read. The bytes are in the ANSI code page and
                // must be decoded before Qt can use them.
                path = QString::fromStdWString(core::DecodeText(
                    core::GetAnsiCodePage(), std::string_view(info.path, strnlen(info.path, sizeof info.path))));
                break;
            }
        }
    }
    // Runs after the lock is released, since PrepareOpen takes listLock_ itself. Flag 0 also means
    // that a later change of criteria posts no WM_PLAYER_SEARCHED.
    if (!path.isEmpty()) StartOpenFolder(path, 0);
}

LRESULT CLumbraDlg::OnLogPlay(const SYSTEMTIME* time) {
    if (time == nullptr) return 1;
    topBar_->OnVideoPage();
    Wall().PlayAtSystemTime(*time);
    return 1;
}

void CLumbraDlg::OnFindFile() {
    SYSTEMTIME start{};
    GetLocalTime(&start);
    start.wDayOfWeek = 0;
    start.wMilliseconds = 0;
    // Copied before the hours are set, so both ends keep today's date and the dialog opens with
    // 00:00:01 to 23:59:59.
    SYSTEMTIME end = start;
    start.wHour = 0;
    start.wMinute = 0;
    start.wSecond = 1;
    end.wHour = 23;
    end.wMinute = 59;
    end.wSecond = 59;
    filePanel_.FilePage().RunFindFileDialog(start, end, ioNames_.data(), ioChecks_.data(), kIoSignalCount);
}

// Takes the names from the first recording that opens among the first five found, and returns 1.
// It returns 0 when the folder is empty or none of those files opens, without having asked a
// player for names.
int CLumbraDlg::ReadIONamesFromFolder(const QString& folder, ZIDERO_IO_NAME& names) {
    constexpr size_t kFilesTried = 5;
    const QString withSeparator = folder.endsWith('/') ? folder : folder + '/';
    std::vector<CGPSTool::RecordFolderItem> files;
    CGPSTool::ScanRecordFolder(withSeparator, files, false);
    PlayOpenParam openParam{};
    GetOpenParam(openParam);
    for (size_t i = 0; i < files.size() && i < kFilesTried; ++i) {
        char paths[16][260]{};
        int channels[16]{};
        AvView views[16]{};
        const std::string& path = files[i].path;
        // At most 259 bytes go into the zeroed 260-byte row, so the path always ends in a zero; a
        // 300-byte path would be cut.
        std::memcpy(paths[0], path.data(), std::min(path.size(), sizeof paths[0] - 1));
        channels[0] = files[i].channel;
        // The player is handed the view of the wall's own cell 0 rather than a window of its own.
        views[0] = Wall().GetCell(0)->View();
        CAVPlayer player;
        player.SetOpenParam(openParam);
        // Mode 0 draws nothing before a command and Close clears nothing, so
        // the wall's pictures in cell 0 stay as they are.
        if (player.Open(paths, channels, views, 1, 0, true) != 0) continue;
        ZIDERO_FILE_INFO info{};
        player.GetFileInfo(&info);
        player.GetIOName(&names);
        player.Close();
        return 1;
    }
    return 0;
}
