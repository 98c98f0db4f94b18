// ASCII-only case folding: names and keys compare without regard to the
// locale, and bytes of multi-byte UTF-8 sequences are never touched.
#pragma once

namespace core {

constexpr char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace core
