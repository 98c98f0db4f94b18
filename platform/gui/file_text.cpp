#include "platform/gui/file_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/fd_io.h"

namespace gui {

std::optional<std::string> ReadFileText(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::optional<std::string>("") : std::nullopt;
    std::string text;
    const bool read = core::ReadSmallFileToEnd(fd, path, text);
    close(fd);
    if (!read) return std::nullopt;
    return text;
}

}  // namespace gui
