// The text form of one key of the per-user key store: the values of the key,
// one per line, so that any name and any data survive a write and a read.
//
// Format (UTF-8 text, LF line ends; CR LF is read too):
//   - a line starting with '#' is a comment, an empty line is ignored;
//   - every other line is one value:  <name>=<type>:<data>
//     <type> is the decimal value type (1 text, 3 binary, 4 32-bit number);
//     <name> and <data> are byte strings in which every byte outside the
//     printable ASCII range 0x21..0x7E, and each of '%', '=' and '#', is
//     written as '%' followed by two upper-case hexadecimal digits. So a value
//     line never holds a blank, a line break or a NUL, never looks like a
//     comment, and its first '=' and the first ':' after it split it.
// A line that breaks these rules, or repeats the name of an earlier value, is
// damaged: it is skipped and reported, and the other lines still read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct KeyStoreValue {
    std::string name;  // any bytes; compared exactly
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct KeyStoreDamage {
    size_t line = 0;  // 1-based
    std::string reason;
};

struct KeyStoreParseResult {
    std::vector<KeyStoreValue> values;  // in file order
    std::vector<KeyStoreDamage> damaged;
};

KeyStoreParseResult ParseKeyStoreText(std::string_view text);

// The file text of `values` in the given order, starting with a comment line
// that names the format. Names must be unique.
std::string FormatKeyStoreText(const std::vector<KeyStoreValue>& values);

}  // namespace core
