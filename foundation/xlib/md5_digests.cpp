/*
 * Computes MD5 and HMAC-MD5, as raw bytes or hex text. A context carries two separate
 * computations: Md5Init starts both, Md5Update and Md5Final advance only the libcrypto digest, and
 * Md5Transform changes only the state words. Md5Init therefore has to come before either path, and
 * the state words never hold the result of Md5Update. The one-shot functions need no context.
 */
#include "foundation/xlib/md5_digests.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>

#include "foundation/xlib/hex_bytes.h"
#include "foundation/xlib/path_functions.h"
#include "foundation/xlib/x_memory_stream.h"

namespace {

// 32 digits and the terminator.
constexpr size_t kHexDigestCapacity = 33;

// `n` must lie between 1 and 31, since a shift by 32 is undefined; the shifts used below run from
// 4 to 23.
constexpr uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

Md5Context::Md5Context() : digest(EVP_MD_CTX_new()) {}

Md5Context::~Md5Context() { EVP_MD_CTX_free(digest); }

void Md5Init(Md5Context* context) {
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->count[0] = context->count[1] = 0;
    EVP_DigestInit_ex(context->digest, EVP_md5(), nullptr);
}

void Md5Update(Md5Context* context, const void* data, size_t length) {
    // The two halves are joined so that the carry reaches the high word: at 0xFFFFFFF8 bits, one
    // more byte makes the low word 0 and the high word 1.
    const uint64_t bits = ((static_cast<uint64_t>(context->count[1]) << 32) | context->count[0]) +
                          static_cast<uint64_t>(length) * 8;
    context->count[0] = static_cast<uint32_t>(bits);
    context->count[1] = static_cast<uint32_t>(bits >> 32);
    EVP_DigestUpdate(context->digest, data, length);
}

void Md5Final(uint8_t digest[16], Md5Context* context) {
    unsigned int size = 0;
    EVP_DigestFinal_ex(context->digest, digest, &size);
}

// Takes exactly one full block and neither pads nor touches `count`; a caller that wants a
// complete MD5 from the state words has to do both itself.
void Md5Transform(Md5Context* context, const uint8_t block[64]) {
    // The per-step shifts and sines of RFC 1321, round by round.
    static constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23},
                                         {6, 10, 15, 21}};
    static constexpr uint32_t kSine[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
        0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
        0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
        0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
        0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
        0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
        0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
        0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
        0xeb86d391};
    uint32_t words[16];
    for (int i = 0; i < 16; ++i) {
        const uint8_t* at = block + i * 4;
        // Assembled byte by byte as little-endian, whatever the host's order or the block's
        // alignment: 01 02 03 04 reads as 0x04030201.
        words[i] = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                   static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    }
    uint32_t a = context->state[0];
    uint32_t b = context->state[1];
    uint32_t c = context->state[2];
    uint32_t d = context->state[3];
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        uint32_t mixed = 0;
        int index = 0;
        // Each round uses all 16 words once, in its own order. In round 1, step 16 takes word (5 *
        // 16 + 1) % 16 = 1 and step 17 takes word 6.
        switch (round) {
        case 0: mixed = (b & c) | (~b & d); index = step; break;
        case 1: mixed = (b & d) | (c & ~d); index = (5 * step + 1) % 16; break;
        case 2: mixed = b ^ c ^ d; index = (3 * step + 5) % 16; break;
        default: mixed = c ^ (b | ~d); index = (7 * step) % 16; break;
        }
        // Unsigned sums wrap modulo 2^32, as MD5 requires.
        const uint32_t sum = a + mixed + kSine[step] + words[index];
        const uint32_t next = b + RotateLeft(sum, kShift[round][step % 4]);
        // The order matters: each variable is read before it is overwritten, and `next` was
        // computed from the old `b`.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the previous state rather than replacing it, which chains one
    // block to the next.
    context->state[0] += a;
    context->state[1] += b;
    context->state[2] += c;
    context->state[3] += d;
}

bool Md5HexDigest(char* out, size_t capacity, const void* data, size_t length) {
    if (out == nullptr || capacity < kHexDigestCapacity) return false;
    uint8_t digest[16];
    unsigned int size = 0;
    EVP_Digest(data, length, digest, &size, EVP_md5(), nullptr);
    // Each call writes two digits and a terminator, which the next call overwrites; the last
    // terminator lands at out[32], hence the capacity of 33.
    for (int i = 0; i < 16; ++i) snprintf(out + i * 2, 3, "%02x", digest[i]);
    return true;
}

void HmacMd5(const void* data, size_t dataLength, const void* key, size_t keyLength,
             uint8_t digest[16]) {
    // libcrypto takes an empty key only through a non-null pointer.
    static const uint8_t kNoKey = 0;
    unsigned int size = 0;
    HMAC(EVP_md5(), key != nullptr ? key : &kNoKey, static_cast<int>(keyLength),
         static_cast<const unsigned char*>(data), dataLength, digest, &size);
}

bool HmacMd5FileHex(const std::wstring& path, const void* key, size_t keyLength, char* out,
                    size_t capacity) {
    // The buffer is checked before the file is read, so a call that could not deliver its result
    // costs no loading.
    if (out == nullptr || capacity < kHexDigestCapacity || !FileExists(path)) return false;
    xMemoryStream file(0, 4096);
    if (!file.LoadFromFile(path)) return false;
    uint8_t digest[16];
    HmacMd5(file.GetBuffer(), file.GetSize(), key, keyLength, digest);
    // Gives upper-case digits, unlike Md5HexDigest, so the two texts do not compare equal byte for
    // byte when letters occur.
    BytesToHexBuf(digest, 16, out);
    return true;
}
