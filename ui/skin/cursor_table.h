// The program's cursor resources by number, as Qt cursor shapes. Windows
// that take a cursor id show the cursor only when the id maps to one.
#pragma once

#include <Qt>

#include <optional>

// The drag cursor of bars, sliders and the picker.
constexpr int kDragCursorId = 164;

// None for 0 and for numbers the program has no cursor for.
std::optional<Qt::CursorShape> CursorFromResourceId(int id);
