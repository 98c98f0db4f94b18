// The playback workspace's message numbers (WM_USER + n), posted between
// the wall, its control bar and the main window.
#pragma once

#include "platform/gui/app_message.h"

constexpr UINT WM_PLAYER_FILE_END = WM_USER + 4101;
// Posted on unchanged by the control bar to its parent.
constexpr UINT WM_PLAYER_CTRLBAR_RELAY = WM_USER + 4112;
// The engine's init-draw notice (5139).
constexpr UINT WM_PLAYER_INIT_DRAW = WM_USER + 4115;
// A control bar button: wParam the control id, lParam 0.
constexpr UINT WM_PLAYER_CTRLBAR_CMD = WM_USER + 4128;
constexpr UINT WM_PLAYER_CHANNELRECORD = WM_USER + 4143;
constexpr UINT WM_PLAYER_APPLY_VIDEOPARAM = WM_USER + 4152;
// Sent by the log page to the main window: wParam points to a SYSTEMTIME
// valid during the call; play the recording of that moment.
constexpr UINT WM_PLAYER_LOG_PLAY = WM_USER + 4153;
// A top-bar page button: wParam 1113, 1114 or 1201, lParam 0.
constexpr UINT WM_PLAYER_TOPBAR = WM_USER + 4129;
// To the main window: play the entry of the found slots at wParam.
constexpr UINT WM_PLAYER_PLAY_INDEX = WM_USER + 4138;
// Play requests to the main window: the file list's (wParam 1021, the index
// in lParam) and the thumbnails' (wParam 1002, the index in lParam).
constexpr UINT WM_PLAYER_FILELIST = WM_USER + 4131;
constexpr WPARAM kFileListPlay = 1021;
constexpr UINT WM_PLAYER_PREVIEW = WM_USER + 4136;
constexpr WPARAM kPreviewPlay = 1002;
// Posted by a thumbnail cell to its page: wParam PARAM_PREVIEW_CLICK or
// PARAM_PREVIEW_DBLCLICK, lParam the cell index.
constexpr UINT WM_PLAYER_WNDPREVIEW = WM_USER + 4130;
constexpr WPARAM PARAM_PREVIEW_CLICK = 1000;
constexpr WPARAM PARAM_PREVIEW_DBLCLICK = 1001;
// Open requests of the file page: wParam 1027 opens the page's folder, 1032
// applies the search criteria to what was found.
constexpr UINT WM_PLAYER_OPEN_FOLDER = WM_USER + 4134;
constexpr WPARAM kOpenPageFolder = 1027;
constexpr WPARAM kApplyCriteria = 1032;
constexpr UINT WM_PLAYER_RESET_VIEWS = WM_USER + 4140;
constexpr UINT WM_PLAYER_REOPEN_FOLDER = WM_USER + 4148;
constexpr UINT WM_PLAYER_STOP_OPEN = WM_USER + 4149;
constexpr UINT WM_PLAYER_SELECTFILE = WM_USER + 4151;
// The folder command of the main window (WM_COMMAND wParam).
constexpr WPARAM kOpenFolderCommand = 57601;

// The main window's open and thumbnail workers. Each carries the worker's
// run number in wParam; the main window drops any whose number is not the
// current run's.
// The last of an open's messages.
constexpr UINT WM_PLAYER_OPEN_DONE = WM_USER + 4139;
// The event rows are ready for the criteria page.
constexpr UINT WM_PLAYER_EVENTS_READY = WM_USER + 4141;
// The thumbnail worker ended (sent also when it was stopped).
constexpr UINT WM_PLAYER_PREVIEWDONE = WM_USER + 4142;
// The channel lanes are built; to the file page's channel page.
constexpr UINT WM_PLAYER_CHANNELS_READY = WM_USER + 4145;
// To the video page: the picker's items (a PickerItems payload) or, without
// one, only its slider to update.
constexpr UINT WM_PLAYER_PICKER_READY = WM_USER + 4146;
// A full open's days, groups and events were searched.
constexpr UINT WM_PLAYER_SEARCHED = WM_USER + 4147;

// The engine thread's records of a played frame's information, each with an
// owned payload (engine_data.h): a GPS fix, a status block, a sensor block.
constexpr UINT WM_PLAYER_GPS = WM_USER + 4102;
constexpr UINT WM_PLAYER_STATUS = WM_USER + 4103;
constexpr UINT WM_PLAYER_SENSOR = WM_USER + 4104;
// The calendar's day was chosen (wParam 1026): open that day's folder.
constexpr UINT WM_PLAYER_CALENDAR = WM_USER + 4133;
constexpr WPARAM kCalendarDay = 1026;
// The record configuration changed; the main window posts it on to the file page.
constexpr UINT WM_PLAYER_RECORD_CONFIG = WM_USER + 4150;
// The find-file command of the main window (WM_COMMAND wParam).
constexpr WPARAM kFindFileCommand = 32776;
// Sent by the criteria page about a removable drive: wParam points to the
// drive's mount folder (a QString valid during the call). Copy its alarm
// recordings to a chosen folder, or open it; both return 1.
constexpr UINT WM_PLAYER_USB_COPY = WM_APP + 1024;
constexpr UINT WM_PLAYER_USB_OPEN = WM_APP + 1025;
// The file list's click on a row (wParam; the entry's index, -1 for none, in
// lParam), which the main window ignores.
constexpr WPARAM kFileListSelect = 1020;
