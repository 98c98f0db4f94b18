// Opens a file of outside data (a recording, an index, a log, a picture) for
// reading without ever waiting on it: the open does not block, and anything
// but a regular file under the name (a folder, a FIFO, a device, a socket)
// is refused at once, so a reader never hangs on a name it was handed. A
// refusal of anything but a folder is logged with the path, once a run.
#pragma once

#include <cstdint>
#include <string>

namespace core {

// A read-only, close-on-exec descriptor of the regular file at `path`, in
// blocking mode, with its size in `size` when given. -1 with errno set when
// it cannot be opened: EISDIR for a folder, EINVAL for any other kind that
// is not a regular file.
int OpenRegularFile(const char* path, uint64_t* size = nullptr);

// For a library that opens the file itself (SQLite) and would wait on a
// FIFO: true when OpenRegularFile would succeed, errno set as it sets it
// otherwise.
bool OpensAsRegularFile(const char* path);

// Why an open of `path` failed with `error` (the errno of that failure), for
// a caller whose library reports only a code: the kind of a name that is
// not a regular file, otherwise the system's text.
std::string OpenFailureReason(const char* path, int error);

}  // namespace core
