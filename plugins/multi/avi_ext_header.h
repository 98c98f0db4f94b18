// What avsrc_multi reads of an AVI recording's extended header itself,
// beside the AVI library: whether its key frames are enciphered, the
// recording's key (its key block deciphered under the built-in key of the
// [AVI] KEY setting) and the deciphering of a key frame's first bytes. No
// key ever reaches a log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t kAviFileKeySize = 17;  // 16 characters and a NUL
inline constexpr int kAviDecryptNoData = 0x8000001;
inline constexpr int kAviDecryptBadKey = 0x8000002;

// One parse of the file's headers, without its index.
struct AviHeaderProbe {
    bool parsed = false;
    bool enciphered = false;
    // The key block (bytes 336-351) of an extended header that reaches it.
    bool hasKeyBlock = false;
    uint8_t keyBlock[16]{};
};
AviHeaderProbe ProbeAviHeader(const char* name);

// The built-in key from the user's Player.ini, else the program folder's
// copy; "" (logged once per call, naming the setting) when neither holds 16
// characters.
std::string AviBuiltInKey();

// The key block deciphered under `builtInKey`, '/' turned into NUL. False
// without a key block or a usable built-in key (key untouched).
bool AviKeyFromProbe(const AviHeaderProbe& probe, const std::string& builtInKey, char key[kAviFileKeySize]);

bool AviExtHeaderIsEnciphered(const char* name);
bool AviReadFileKey(const char* name, char key[kAviFileKeySize]);
// Deciphers the whole 16-byte blocks among the first min(length, 32) bytes
// in place under `key` (1 to 16 characters, padded with '/'): 0;
// kAviDecryptNoData for null data or key; kAviDecryptBadKey for an empty or
// longer key (nothing changed).
int AviDecryptKeyFrame(uint8_t* data, size_t length, const char* key);
