// Message numbers the toolkit's controls post to their owners.
#pragma once

#include "platform/gui/app_message.h"

// The editable list's drop-down (lParam 2) and time (lParam 3) editors ended
// an edit of the cell wParam = row * 1000 + column.
constexpr UINT WM_CELL_EDIT_DONE = WM_USER + 2013;
static_assert(WM_CELL_EDIT_DONE == 3037);
