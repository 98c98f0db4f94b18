/*
 * Measures a text by its UTF-8 bytes, not its characters, and copies it into a zeroed array that
 * supplies the terminator.
 */
#include "workspace/engine/path_field.h"

#include <QByteArray>

#include <cstring>

std::optional<PathField> ToPathField(const QString& text) {
    if (text.isNull()) return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    // A size equal to MAX_PATH is refused too, as the terminator needs the last byte.
    if (utf8.size() >= MAX_PATH || utf8.contains('\0')) return std::nullopt;
    PathField field{};
    std::memcpy(field.data(), utf8.constData(), static_cast<size_t>(utf8.size()));
    return field;
}
