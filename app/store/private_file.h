// Small per-user files that hold secrets: readable and writable by their owner
// only, replaced whole so that a reader never sees half a write.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Creates an empty file with mode 0600 when nothing exists at `path`. True
// when a file exists there afterwards.
bool CreatePrivateFile(const std::string& path);

// Writes the bytes under a temporary name beside `path` and renames it over
// `path`, which ends with mode 0600. The bytes never sit in a file that others
// may read.
bool WritePrivateFile(const std::string& path, std::string_view bytes);

// The first `limit` bytes of the file; nothing when it cannot be opened or
// read, or is not a regular file.
std::optional<std::string> ReadFileHead(const std::string& path, size_t limit);
