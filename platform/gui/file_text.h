// Whole files read in one go, never waiting on a name that is not a regular
// file (a FIFO, a device or a socket is refused with a log line).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace gui {

// The file's bytes; "" for a missing file, nullopt when it exists but cannot
// be read or is past the small-file limit, so that a rewrite never drops
// content it could not see.
std::optional<std::string> ReadFileText(const std::string& path);

// A picture file past this is not read into memory.
inline constexpr uint64_t kLargestPictureFile = uint64_t{64} << 20;

// The bytes of a picture or other file of at most `limit` bytes; nullopt
// when missing, refused, unreadable or larger. A ":/" path names a resource
// built into the program.
std::optional<QByteArray> ReadFileBytes(const QString& path, uint64_t limit);

}  // namespace gui
