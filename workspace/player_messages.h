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
// A top-bar page button: wParam 1113, 1114 or 1201, lParam 0.
constexpr UINT WM_PLAYER_TOPBAR = WM_USER + 4129;
// To the video page: update the picker's slider; the payload, when there is
// one, holds the items to fill the picker with first.
constexpr UINT WM_PLAYER_PICKER_READY = WM_USER + 4146;
