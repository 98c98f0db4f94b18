// The record parser's digest helpers: the MD5 of a text followed by the
// parser's own three-character suffix, its check against a stored digest,
// and its printed form. The suffix stays inside this file's source: it is
// never printed or logged. Nothing in the parser's calls uses them yet.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace recolt {

using Md5Digest = std::array<uint8_t, 16>;

// MD5 of `text` + the suffix.
Md5Digest SuffixedMd5(const std::string& text);
// Whether `stored` (16 bytes) is the suffixed digest of `text`.
bool SuffixedMd5Matches(const std::string& text, const uint8_t* stored);
// "MD5 digest: " and 32 upper-case hexadecimal digits.
std::string Md5DigestText(const Md5Digest& digest);

}  // namespace recolt
