/*
 * Keeps users in two places: the key store, which outlasts the process, and a map that logins are
 * checked against. The constructor fills the map; StoreRecord and DeleteUser then change the store
 * first and the map only when that worked. WriteUser changes the store alone, so CheckLogin does
 * not see its record until LoadUsers runs. One lock covers the map and the current user's name,
 * while the login switch is read from the store at each call.
 */
#include "app/user_mgr.h"

#include <optional>
#include <string>
#include <vector>

#include "app/auth/password_record.h"
#include "app/setting.h"
#include "platform/core/codec.h"
#include "platform/gui/key_store.h"

namespace {

constexpr char kUsersKey[] = "Software\\KESTRAV";
constexpr char kAuthKey[] = "Software\\KESTRAV\\Auth";
constexpr char kAuthValue[] = "Authentication";
constexpr wchar_t kAdminName[] = L"admin";

std::string ToUtf8(std::wstring_view text) { return core::EncodeText(CP_UTF8, text); }
std::wstring FromUtf8(std::string_view text) { return core::DecodeText(CP_UTF8, text); }

// The switch as the 4 raw bytes of a little-endian 32-bit integer.
std::vector<uint8_t> SwitchBytes(bool on) { return {static_cast<uint8_t>(on ? 1 : 0), 0, 0, 0}; }

// Store only; the caller keeps the map in step.
bool WriteRecord(const std::wstring& name, const std::string& record) {
    return gui::CreateKey(kUsersKey) && gui::SetStringValue(kUsersKey, ToUtf8(name), record);
}

}  // namespace

CUserMgr::CUserMgr() { LoadUsers(); }

bool CUserMgr::IsLoginRequired() const {
    const std::optional<gui::KeyStoreData> value = gui::QueryValue(kAuthKey, kAuthValue);
    // The bytes must be exactly 01 00 00 00. A missing value, another length or any other number
    // means that no login is required.
    return value && value->bytes == SwitchBytes(true);
}

bool CUserMgr::SetLoginRequired(bool on) {
    return gui::CreateKey(kAuthKey) && gui::SetValue(kAuthKey, kAuthValue, REG_SZ, SwitchBytes(on));
}

// Reads the store, not the map. When it returns false, record keeps its former content.
bool CUserMgr::ReadUserPassword(const std::wstring& name, std::wstring& record) const {
    const std::optional<std::string> stored = gui::QueryStringValue(kUsersKey, ToUtf8(name));
    if (!stored) return false;
    record = FromUtf8(*stored);
    return true;
}

bool CUserMgr::WriteUser(const std::wstring& name, const std::wstring& password) {
    const std::optional<std::string> record = MakePasswordRecord(ToUtf8(password));
    return record && WriteRecord(name, *record);
}

bool CUserMgr::DeleteUserValue(const std::wstring& name) {
    const std::string value = ToUtf8(name);
    // The value is queried first so that an unknown name is reported as false.
    return gui::QueryValue(kUsersKey, value) && gui::DeleteValue(kUsersKey, value);
}

void CUserMgr::LoadUsers() {
    CAutoLock hold(&lock_);
    const auto values = gui::EnumValues(kUsersKey);
    if (!values) return;
    for (const core::KeyStoreValue& value : *values) {
        // Text values end at their first NUL, as the key store reads them.
        const std::string_view data(reinterpret_cast<const char*>(value.data.data()),
                                    value.data.size());
        // Entries are merged into the map: a name already there gets the stored record, and names
        // absent from the store are not removed. Without a NUL, find gives npos and the whole
        // value is taken.
        users_.insert_or_assign(FromUtf8(value.name), FromUtf8(data.substr(0, data.find('\0'))));
    }
}

// Takes the lock itself and holds it across both steps, so two writers cannot leave the store with
// one record and the map with the other.
bool CUserMgr::StoreRecord(const std::wstring& name, const std::string& record) {
    CAutoLock hold(&lock_);
    if (!WriteRecord(name, record)) return false;
    users_.insert_or_assign(name, FromUtf8(record));
    return true;
}

bool CUserMgr::CheckLogin(const std::wstring& name, const std::wstring& password) {
    std::optional<std::string> record;
    {
        CAutoLock hold(&lock_);
        const auto found = users_.find(name);
        // The record is copied out because the map may change once the lock is released.
        if (found != users_.end()) record = ToUtf8(found->second);
    }
    // Hashing takes long: it runs without the lock, which other threads
    // take for the current user's name.
    const std::string utf8Password = ToUtf8(password);
    if (record) {
        // A user with a record is decided by it alone. Once "admin" has one, the initial password
        // no longer works unless it matches that record.
        if (!VerifyPasswordRecord(utf8Password, *record)) return false;
        if (!IsHashedRecord(*record)) {
            // A plain record from an earlier version is replaced by its hash;
            // when that fails, it stays as it was.
            if (const auto hashed = MakePasswordRecord(utf8Password)) StoreRecord(name, *hashed);
        }
        return true;
    }
    if (!IsBuiltInAdmin(name, password)) return false;
    // The result is ignored on purpose of the login: if the record cannot be stored, this login
    // still succeeds and the initial password stays valid for the next one.
    if (const auto hashed = MakePasswordRecord(utf8Password)) StoreRecord(name, *hashed);
    return true;
}

bool CUserMgr::AddUser(const std::wstring& name, const std::wstring& password) {
    const std::optional<std::string> record = MakePasswordRecord(ToUtf8(password));
    return record && StoreRecord(name, *record);
}

// Deleting the record of "admin" does not remove that login: with no record in the map, CheckLogin
// accepts the initial password again.
bool CUserMgr::DeleteUser(const std::wstring& name) {
    CAutoLock hold(&lock_);
    if (!DeleteUserValue(name)) return false;
    users_.erase(name);
    return true;
}

CUserMgr::UserMap CUserMgr::GetUsers() const {
    CAutoLock hold(&lock_);
    return users_;
}

std::wstring CUserMgr::GetAdminName() const { return kAdminName; }

void CUserMgr::SetCurrentUser(const std::wstring& name) {
    CAutoLock hold(&lock_);
    currentUser_ = name;
}

std::wstring CUserMgr::GetCurrentUserName() const {
    CAutoLock hold(&lock_);
    return currentUser_;
}

bool CUserMgr::IsCurrentUserName(const std::wstring& name) const {
    return GetCurrentUserName() == name;
}

// The comparison is exact, so "Admin" is an ordinary user name.
bool CUserMgr::IsAdminName(const std::wstring& name) const { return name == kAdminName; }

bool CUserMgr::IsCurrentUserAdmin() const { return IsAdminName(GetCurrentUserName()); }

bool CUserMgr::IsBuiltInAdmin(const std::wstring& name, const std::wstring& password) const {
    if (!IsAdminName(name) || password.empty()) return false;
    const std::wstring initial = CSetting::GetInstance()->GetAdminInitialPassword().toStdWString();
    return !initial.empty() && password == initial;
}
