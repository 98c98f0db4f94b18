/*
 * Maps the drag cursor's number to the pointing hand, others to none.
 */
#include "ui/skin/cursor_table.h"

std::optional<Qt::CursorShape> CursorFromResourceId(int id) {
    if (id == kDragCursorId) return Qt::PointingHandCursor;
    return std::nullopt;
}
