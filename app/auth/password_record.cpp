/*
 * Makes, parses and checks password records. Making draws a salt, derives the hash and joins the
 * fields as text; verifying parses that text and derives again with the record's own salt and
 * iteration count, so records made under another accepted count still verify. Failures come back
 * as nullopt or false, not as a partial record. The one piece of shared state is the iteration
 * count for new records.
 */
#include "app/auth/password_record.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <charconv>
#include <climits>

#include "foundation/xlib/hex_bytes.h"

namespace {

// Atomic because a test may change it while another thread makes a record. Verification does not
// read it.
std::atomic<uint32_t> g_iterations{kPasswordIterations};

std::optional<std::array<uint8_t, 32>> DeriveHash(std::string_view password,
                                                  const std::array<uint8_t, 16>& salt,
                                                  uint32_t iterations) {
    std::array<uint8_t, 32> hash{};
    // OpenSSL takes the length as an int, so a longer password would be passed with a wrong length
    // after the cast below.
    if (password.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                          static_cast<int>(hash.size()), hash.data()) != 1)
        return std::nullopt;
    return hash;
}

// Exactly 2 * N hexadecimal digits.
template <size_t N>
bool ParseHex(std::string_view text, std::array<uint8_t, N>& bytes) {
    if (text.size() != 2 * N) return false;
    // HexToBytes takes a C string, but the view points into the middle of the record: the salt
    // digits are followed by '$', not by a NUL.
    const std::string terminated(text);
    return HexToBytes(terminated.c_str(), bytes.data(), N, 0) == static_cast<int>(N);
}

template <size_t N>
std::string ToHex(const std::array<uint8_t, N>& bytes) {
    return BytesToHexA(bytes.data(), static_cast<int>(N));
}

}  // namespace

std::optional<std::string> MakePasswordRecord(std::string_view password) {
    PasswordRecordFields fields;
    // Loaded once into the fields, so the count used for the hash and the count written in the
    // record agree even if the setting changes meanwhile.
    fields.iterations = g_iterations.load();
    if (RAND_bytes(fields.salt.data(), static_cast<int>(fields.salt.size())) != 1)
        return std::nullopt;
    const auto hash = DeriveHash(password, fields.salt, fields.iterations);
    if (!hash) return std::nullopt;
    return std::string(kPasswordRecordPrefix) + std::to_string(fields.iterations) + "$" +
           ToHex(fields.salt) + "$" + ToHex(*hash);
}

bool IsHashedRecord(std::string_view record) { return record.starts_with(kPasswordRecordPrefix); }

std::optional<PasswordRecordFields> ParsePasswordRecord(std::string_view record) {
    if (!IsHashedRecord(record)) return std::nullopt;
    // In "$pbkdf2-sha256$1000$aa$bb" the rest is "1000$aa$bb": saltStart is 4 and hashStart 7,
    // giving "1000", "aa" and "bb". Those two-digit fields would then fail ParseHex, which wants
    // 32 and 64 digits.
    std::string_view rest = record.substr(std::string_view(kPasswordRecordPrefix).size());
    const size_t saltStart = rest.find('$');
    if (saltStart == std::string_view::npos) return std::nullopt;
    const size_t hashStart = rest.find('$', saltStart + 1);
    if (hashStart == std::string_view::npos) return std::nullopt;
    const std::string_view iterations = rest.substr(0, saltStart);
    const std::string_view salt = rest.substr(saltStart + 1, hashStart - saltStart - 1);
    const std::string_view hash = rest.substr(hashStart + 1);

    PasswordRecordFields fields;
    const char* end = iterations.data() + iterations.size();
    const auto [stop, error] = std::from_chars(iterations.data(), end, fields.iterations);
    // from_chars stops at the first non-digit, so "1000x" is caught by stop != end. The upper
    // limit bounds the work one record can demand and keeps the later cast to int in range.
    if (iterations.empty() || error != std::errc() || stop != end ||
        fields.iterations < kMinPasswordIterations || fields.iterations > kMaxPasswordIterations)
        return std::nullopt;
    if (!ParseHex(salt, fields.salt) || !ParseHex(hash, fields.hash)) return std::nullopt;
    return fields;
}

bool VerifyPasswordRecord(std::string_view password, std::string_view record) {
    if (!IsHashedRecord(record)) return password == record;
    const auto fields = ParsePasswordRecord(record);
    if (!fields) return false;
    const auto hash = DeriveHash(password, fields->salt, fields->iterations);
    // CRYPTO_memcmp takes the same time wherever the first differing byte lies, which a plain
    // memcmp does not promise.
    return hash && CRYPTO_memcmp(hash->data(), fields->hash.data(), hash->size()) == 0;
}

void SetPasswordIterationsForTesting(uint32_t iterations) {
    // The value is not checked: with 500, new records would be made but ParsePasswordRecord would
    // reject them.
    g_iterations = iterations == 0 ? kPasswordIterations : iterations;
}
