// A path or text as the engine takes it: UTF-8 in a zeroed 260-byte field,
// refused rather than cut when it does not fit.
#pragma once

#include <QString>

#include <array>
#include <optional>

#include "platform/core/win_types.h"

using PathField = std::array<char, MAX_PATH>;

// Nothing for a null text, one holding a NUL, or one over 259 bytes.
std::optional<PathField> ToPathField(const QString& text);
