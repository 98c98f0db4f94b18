// One row of the operation log in memory, and the limits of its texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct OperationLogEntry {
    int id = 0;
    // At most kMaxLogUserUnits UTF-16 units.
    std::wstring username;
    int operation = -1;
    // "yyyy-mm-dd hh:mm:ss"; at most kMaxLogTimeUnits UTF-16 units.
    std::wstring updatetime;
    std::wstring description;
};

// The fixed buffers of the row record: 128 and 64 UTF-16 units with their
// terminators, and 3096 bytes for one text value read from the database.
inline constexpr size_t kMaxLogUserUnits = 127;
inline constexpr size_t kMaxLogTimeUnits = 63;
inline constexpr size_t kMaxLogTextBytes = 3095;

// The longest prefix that fits `units` UTF-16 units; a character outside the
// basic plane counts two and is never cut in half.
std::wstring CutToUtf16Units(std::wstring text, size_t units);
// The longest prefix whose UTF-8 form fits `bytes` bytes.
std::wstring CutToUtf8Bytes(std::wstring text, size_t bytes);
// The length of the longest prefix of `bytes` that fits `limit` bytes
// without ending inside a UTF-8 sequence.
size_t Utf8PrefixLength(std::string_view bytes, size_t limit);
