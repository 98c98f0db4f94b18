/*
 * Runs AES-128 over separate 16-byte blocks through two libcrypto contexts, one per direction,
 * keyed once in the constructor and freed in the destructor. The buffer calls go through Blocks,
 * which checks the whole range before the first block changes.
 */
#include "plugins/multi/aes.h"

#include <openssl/evp.h>

#include <cstring>
#include <new>

namespace {

EVP_CIPHER_CTX* NewAesContext(const uint8_t* key, bool encrypt) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr) throw std::bad_alloc();
    // ECB takes no initialisation vector, hence the null. Padding must be off, or decryption would
    // hold back the last block instead of giving it out at once.
    if (EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
        EVP_CIPHER_CTX_free(context);
        throw std::bad_alloc();
    }
    return context;
}

void CipherBlock(EVP_CIPHER_CTX* context, uint8_t* block) {
    uint8_t out[AES::kBlockSize];
    int written = 0;
    // ECB without padding: one whole block in gives one block out at once.
    EVP_CipherUpdate(context, out, &written, block, static_cast<int>(AES::kBlockSize));
    if (written == static_cast<int>(AES::kBlockSize)) memcpy(block, out, AES::kBlockSize);
}

}  // namespace

AES::AES(const uint8_t* key) : m_encrypt(NewAesContext(key, true)) {
    try {
        m_decrypt = NewAesContext(key, false);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the first context
        // is freed here.
        EVP_CIPHER_CTX_free(m_encrypt);
        throw;
    }
}

AES::~AES() {
    EVP_CIPHER_CTX_free(m_encrypt);
    EVP_CIPHER_CTX_free(m_decrypt);
}

void AES::EncryptBlock(uint8_t* block) { CipherBlock(m_encrypt, block); }

void AES::DecryptBlock(uint8_t* block) { CipherBlock(m_decrypt, block); }

bool AES::Encrypt(uint8_t* data, size_t count, size_t size) {
    if (data == nullptr) return false;
    // Without a NUL within size this gives size + 1, which Blocks then refuses.
    if (count == 0) count = strnlen(reinterpret_cast<const char*>(data), size) + 1;
    return Blocks(data, count, size, true);
}

bool AES::Decrypt(uint8_t* data, size_t count, size_t size) { return Blocks(data, count, size, false); }

bool AES::Blocks(uint8_t* data, size_t count, size_t size, bool encrypt) {
    if (data == nullptr) return false;
    // Rounds up to whole blocks: a count of 20 covers 32 bytes, so a size of 31 is refused. A
    // count of 0 covers nothing and succeeds.
    const size_t covered = (count + kBlockSize - 1) / kBlockSize * kBlockSize;
    if (covered > size) return false;
    for (size_t at = 0; at < count; at += kBlockSize)
        encrypt ? EncryptBlock(data + at) : DecryptBlock(data + at);
    return true;
}
