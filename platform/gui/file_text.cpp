/*
 * Reads whole files into memory and gives nullopt on failure, so that a caller can tell an empty
 * file from an unreadable one.
 */
#include "platform/gui/file_text.h"

#include <QFile>

#include <unistd.h>

#include <cerrno>

#include "platform/core/fd_io.h"
#include "platform/core/regular_file.h"

namespace gui {

std::optional<std::string> ReadFileText(const std::string& path) {
    const int fd = core::OpenRegularFile(path.c_str());
    // A missing file counts as empty text, which lets callers edit a file that does not exist yet.
    // errno is checked before another call can change it.
    if (fd < 0) return errno == ENOENT ? std::optional<std::string>("") : std::nullopt;
    std::string text;
    const bool read = core::ReadSmallFileToEnd(fd, path, text);
    close(fd);
    if (!read) return std::nullopt;
    return text;
}

std::optional<QByteArray> ReadFileBytes(const QString& path, uint64_t limit) {
    if (path.startsWith(u':')) {
        // Built-in resources are not in the file system.
        QFile file(path);
        // The size is checked before reading, so an oversized resource is not loaded.
        if (!file.open(QIODevice::ReadOnly) || uint64_t(file.size()) > limit) return std::nullopt;
        return file.readAll();
    }
    const std::string local = path.toStdString();
    const int fd = core::OpenRegularFile(local.c_str());
    if (fd < 0) return std::nullopt;
    std::string bytes;
    const bool read = core::ReadSmallFileToEnd(fd, local, bytes, limit);
    // Closed before the result is checked, so a failed read does not leak the descriptor.
    close(fd);
    if (!read) return std::nullopt;
    return QByteArray::fromStdString(bytes);
}

}  // namespace gui
