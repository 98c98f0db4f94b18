/*
 * Hashes a text plus a fixed suffix with OpenSSL's MD5, compares the result with stored bytes and
 * formats it as text.
 */
#include "backends/record_parser/md5_digest.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace recolt {
namespace {

constexpr char kDigestSuffix[] = "q7R";

}  // namespace

Md5Digest SuffixedMd5(const std::string& text) {
    Md5Digest digest{};
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned int length = 0;
    // The steps run in order and stop at the first failure, which returns a zero-filled digest.
    // The suffix is added without its terminating zero; counting that byte would change every
    // digest.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1 ||
        EVP_DigestUpdate(context.get(), kDigestSuffix, sizeof kDigestSuffix - 1) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size())
        return Md5Digest{};
    return digest;
}

bool SuffixedMd5Matches(const std::string& text, const uint8_t* stored) {
    if (stored == nullptr) return false;
    const Md5Digest digest = SuffixedMd5(text);
    return memcmp(digest.data(), stored, digest.size()) == 0;
}

std::string Md5DigestText(const Md5Digest& digest) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text = "MD5 digest: ";
    // High half first, so the byte 0xA7 prints as "A7".
    for (const uint8_t byte : digest) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

}  // namespace recolt
