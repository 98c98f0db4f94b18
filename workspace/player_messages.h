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
