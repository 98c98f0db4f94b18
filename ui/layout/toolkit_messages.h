// The numbers of the messages the toolkit's windows post to their owners.
// Each travels with the sender's control id or keys as the window's header
// says; none carries a record.
#pragma once

#include "platform/gui/app_message.h"

// Seek and volume bar: wParam = control id, lParam = a position.
constexpr UINT WM_PROGRESS_SEEKED = WM_USER + 8001;
constexpr UINT WM_PROGRESS_SEEKING = WM_USER + 8002;
constexpr UINT WM_PROGRESS_HOVER = WM_USER + 8004;

// Choice row: wParam = first key, lParam = second key of the removed choice.
constexpr UINT WM_CHOICE_REMOVED = WM_USER + 4144;

// Pickers and sliders, the numbers the picker manager gives its children.
constexpr UINT WM_PICKER_SLIDER_SET = WM_USER + 2012;
constexpr UINT WM_PICKER_SLIDER_DRAG = WM_USER + 2013;
constexpr UINT WM_PICKER_SELECTED = WM_USER + 2014;
constexpr UINT WM_PICKER_SCROLLED = WM_USER + 2015;
constexpr UINT WM_PICKER_ITEM_CHOSEN = WM_USER + 2016;

static_assert(WM_PROGRESS_SEEKED == 9025 && WM_PROGRESS_HOVER == 9028);
static_assert(WM_CHOICE_REMOVED == 5168);
static_assert(WM_PICKER_SLIDER_SET == 3036 && WM_PICKER_ITEM_CHOSEN == 3040);
// The editable list's drop-down (lParam 2) and time (lParam 3) editors ended
// an edit of the cell wParam = row * 1000 + column.
constexpr UINT WM_CELL_EDIT_DONE = WM_USER + 2013;
static_assert(WM_CELL_EDIT_DONE == 3037);
