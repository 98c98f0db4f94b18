// The seams of the file panel's pages the main window drives: one small
// interface per page (the file page itself, the criteria, the file list,
// the thumbnails). The page that fills a seam lives on a later floor; every
// default acts as if the page did not exist. GUI thread, except where a
// call names the thumbnail worker.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "app/alarm_type_code.h"
#include "app/search/found_slot_list.h"
#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"
#include "platform/gui/device_notices.h"
#include "workspace/base/event_rows.h"
#include "workspace/base/found_slots.h"

class CThreadBase;

// The file page as a whole: where its messages go and the find-file dialog
// it runs over the main window.
class FilePageSeam {
public:
    virtual ~FilePageSeam() = default;

    // Where WM_PLAYER_CHANNELS_READY goes once the lanes are built: the
    // file page, which passes it on to the channel page. Thumbnail worker.
    // Default: nowhere (the post fails and frees).
    virtual MessageTarget ChannelsTarget() { return {}; }
    // Where the main window posts WM_PLAYER_RECORD_CONFIG on. Default:
    // nowhere (the post fails and frees).
    virtual MessageTarget FilePageTarget() { return {}; }
    // The find-file dialog, run modally over the day from `start` to `end`
    // with the input filters' names and ticks (`count` of each).
    virtual void RunFindFileDialog(const SYSTEMTIME& /*start*/, const SYSTEMTIME& /*end*/,
                                   const QString* /*ioNames*/, int* /*ioChecks*/, int /*count*/) {}
};

// The criteria page: the folder, the time range and the alarm types to
// search for.
class CriteriaSeam {
public:
    virtual ~CriteriaSeam() = default;

    // The folder chosen on the page.
    virtual QString GetFolderPath() { return {}; }
    // Enables or disables the alarm-type boxes and the search buttons.
    virtual void EnableSearch(bool /*on*/) {}
    // The time range; false when none is given.
    virtual bool GetTimeRange(SYSTEMTIME& /*start*/, SYSTEMTIME& /*end*/) { return false; }
    // The ticked type codes; {kAllAlarmTypes} for every type.
    virtual std::vector<AlarmTypeCode> GetCheckedAlarmTypes() { return {kAllAlarmTypes}; }
    virtual void SetAlarmTypeList(const EventRowMap& /*rows*/) {}
    // A removable volume came or went (WM_DEVICECHANGE): the page's
    // question. Default: nothing.
    virtual void OnDeviceChange(WPARAM /*event*/, const DeviceNotice& /*notice*/) {}
};

// The file list: a row per found slot.
class FileListSeam {
public:
    virtual ~FileListSeam() = default;

    // Fills a row per slot, from the slots' own rows.
    virtual void SetFileList(PublishedSlots /*found*/) {}
    virtual void ClearList() {}
    virtual void OnFileOpened(int /*index*/) {}
};

// The thumbnail page: its list (null for none), its cells and page buttons,
// and the wait for its own worker.
class ThumbnailSeam {
public:
    virtual ~ThumbnailSeam() = default;

    virtual void SetPreviewFileList(FoundSlotList /*list*/) {}
    virtual void ResetCells() {}
    virtual void EnablePageButtons(bool /*on*/) {}
    virtual void WaitForWorker() {}
    // Thumbnail worker: grabs the thumbnails of the page's list, returning
    // early once the worker's stop event is set. Gives each entry's picture
    // path after the walk, in list order; empty when nothing was walked.
    virtual std::vector<std::string> GrabPreviewsWorker(CThreadBase& /*worker*/) { return {}; }
};
