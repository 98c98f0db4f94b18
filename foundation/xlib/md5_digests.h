// MD5 (RFC 1321) and HMAC-MD5 (RFC 2104) through libcrypto, with the hex-text
// forms the library hands out. Every state lives in the caller's context or
// on the stack: any number of threads may use them at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct evp_md_ctx_st;

// A running MD5. The state words are those of RFC 1321: Md5Transform works
// on them directly; Md5Update and Md5Final run libcrypto's digest, which the
// context owns and frees with itself, finished or not.
struct Md5Context {
    Md5Context();
    ~Md5Context();
    Md5Context(const Md5Context&) = delete;
    Md5Context& operator=(const Md5Context&) = delete;

    uint32_t state[4] = {};
    // Bits processed by Md5Update, low word first.
    uint32_t count[2] = {};
    evp_md_ctx_st* digest = nullptr;
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const void* data, size_t length);
// Writes the 16 bytes; the context must be initialised again for reuse.
void Md5Final(uint8_t digest[16], Md5Context* context);
// The RFC 1321 compression of one 64-byte block into the state words.
void Md5Transform(Md5Context* context, const uint8_t block[64]);

// 32 lower-case hexadecimal digits and a terminator; false, writing nothing,
// when `capacity` is below 33 or `out` is null.
bool Md5HexDigest(char* out, size_t capacity, const void* data, size_t length);

// A key longer than the 64-byte block is replaced by its MD5.
void HmacMd5(const void* data, size_t dataLength, const void* key, size_t keyLength,
             uint8_t digest[16]);

// The HMAC-MD5 of the file's bytes as 32 upper-case hexadecimal digits and a
// terminator. False, `out` untouched, for a missing, unreadable or empty
// file or a capacity below 33.
bool HmacMd5FileHex(const std::wstring& path, const void* key, size_t keyLength, char* out,
                    size_t capacity);
