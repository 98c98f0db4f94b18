// A library that shows it was loaded: its constructor creates
// $TMPDIR/<name>.loaded.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

__attribute__((constructor)) static void LeaveMarker() {
    const char* folder = getenv("TMPDIR");
    if (folder == nullptr) return;
    const std::string path = std::string(folder) + "/" MARKER_NAME ".loaded";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
}
