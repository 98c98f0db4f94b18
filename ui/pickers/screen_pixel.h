// Reads the colour of one screen pixel, for the colour palette's eyedropper.
// Tests put their own reader in place; where the platform gives no pixel the
// answer is empty.
#pragma once

#include <QPoint>

#include <functional>
#include <optional>

#include "platform/core/win_types.h"

using ScreenPixelReader = std::function<std::optional<COLORREF>(QPoint global)>;

std::optional<COLORREF> ReadScreenPixel(QPoint global);

// Installs `reader` (empty: the screen's own) and gives back the previous one.
ScreenPixelReader SetScreenPixelReader(ScreenPixelReader reader);
