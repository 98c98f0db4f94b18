// The per-user key store that stands in for the registry keys the program
// keeps under HKEY_CURRENT_USER\Software\KESTRAV. A key is a folder below
// $XDG_CONFIG_HOME/KESTRAV/ (0700) and the values of one key live in its file
// "Values" (0600, the text form of platform/core/key_store_format.h).
//
// Key paths use '\' and start with "Software\KESTRAV", optionally preceded by
// "HKEY_CURRENT_USER\"; anything else is refused. Key names fold ASCII case
// (each is stored as a lower-case folder, so "Values" never collides with
// one); value names compare exactly, so "admin" and "Admin" are two values.
//
// Changes are read-modify-write cycles under an advisory lock shared by every
// process of the user, and each rewrite replaces the file atomically, so two
// running instances lose nothing and a failed write leaves the old values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/key_store_format.h"
#include "platform/core/win_types.h"

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

namespace gui {

struct KeyStoreData {
    DWORD type = 0;
    std::vector<uint8_t> bytes;
};

// Creates the key and its missing parents. True when it exists afterwards.
bool CreateKey(std::string_view keyPath);
bool KeyExists(std::string_view keyPath);

// nullopt when the key or the value is missing.
std::optional<KeyStoreData> QueryValue(std::string_view keyPath, std::string_view name);

// Adds or replaces a value of an existing key.
bool SetValue(std::string_view keyPath, std::string_view name, DWORD type,
              const std::vector<uint8_t>& bytes);

// REG_SZ values as UTF-8 text, stored without a terminator. Reading stops at
// the first NUL, so text written with one reads back the same.
bool SetStringValue(std::string_view keyPath, std::string_view name, std::string_view text);
std::optional<std::string> QueryStringValue(std::string_view keyPath, std::string_view name);

// True when the value is gone afterwards (also when it never existed in an
// existing key).
bool DeleteValue(std::string_view keyPath, std::string_view name);

// The key's values in stored order, never its sub-keys; nullopt when the key
// is missing.
std::optional<std::vector<core::KeyStoreValue>> EnumValues(std::string_view keyPath);

// Removes the key with all its values and sub-keys. True when it is gone.
bool DeleteKeyTree(std::string_view keyPath);

}  // namespace gui
