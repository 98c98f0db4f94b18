// AES-128 in electronic-codebook form, no padding: the cipher of the AVI
// recordings' key block and of the first bytes of their key frames. The
// rounds are libcrypto's; this class only fixes the block-wise interface.
// One object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

struct evp_cipher_ctx_st;

class AES {
public:
    static constexpr size_t kBlockSize = 16;

    // `key` is 16 bytes, used as they stand (no NUL is read).
    explicit AES(const uint8_t* key);
    virtual ~AES();
    AES(const AES&) = delete;
    AES& operator=(const AES&) = delete;

    // 16 bytes in place.
    void EncryptBlock(uint8_t* block);
    void DecryptBlock(uint8_t* block);

    // Every 16-byte block starting below `count` (0, 16, 32, ...), each on
    // its own, in place. Encrypt takes a count of 0 as the text length of
    // `data` plus its NUL. A block that would pass `size`, the buffer's
    // length, refuses the whole call: false and nothing changed.
    bool Encrypt(uint8_t* data, size_t count, size_t size);
    bool Decrypt(uint8_t* data, size_t count, size_t size);

private:
    bool Blocks(uint8_t* data, size_t count, size_t size, bool encrypt);

    evp_cipher_ctx_st* m_encrypt = nullptr;
    evp_cipher_ctx_st* m_decrypt = nullptr;
};
