// The user store: named users with password records, the login switch and
// the logged-in user. Users and the switch live in the per-user key store
// under Software\KESTRAV (one text value per user, named with the exact user
// name; "Authentication" of the subkey Auth holds the switch as 4 raw bytes).
// The login is a gate of the user interface, not a protection of the files.
//
// "admin" is built in: until it has a record of its own it logs in with the
// initial password of the settings (PASSWORD/ADMIN_INITIAL of Player.ini).
// Every write updates the store and the map together; a failed write changes
// neither. Passwords and records never reach a log.
#pragma once

#include <map>
#include <string>

#include "app/static_object.h"
#include "foundation/helpers/mutex_lock.h"

class CUserMgr : public CStaticObject<CUserMgr> {
public:
    using UserMap = std::map<std::wstring, std::wstring>;

    // Loads the users of the store.
    CUserMgr();

    bool IsLoginRequired() const;
    bool SetLoginRequired(bool on);

    // The stored record of the user; false when there is none.
    bool ReadUserPassword(const std::wstring& name, std::wstring& record) const;
    // Stores a new hashed record of the password, in the store only.
    bool WriteUser(const std::wstring& name, const std::wstring& password);
    bool DeleteUserValue(const std::wstring& name);
    void LoadUsers();

    // True when the password matches the user's record, or for "admin"
    // without a record, the initial password, which then becomes its record.
    // A plain record that matches is replaced by a hashed one.
    bool CheckLogin(const std::wstring& name, const std::wstring& password);
    // Adds a user or sets a new password; false when the store refuses.
    bool AddUser(const std::wstring& name, const std::wstring& password);
    // False when the store has no such user; the map is then unchanged.
    bool DeleteUser(const std::wstring& name);
    UserMap GetUsers() const;

    std::wstring GetAdminName() const;
    // Only the name is kept.
    void SetCurrentUser(const std::wstring& name);
    // A copy; callable from any thread.
    std::wstring GetCurrentUserName() const;
    bool IsCurrentUserName(const std::wstring& name) const;
    bool IsAdminName(const std::wstring& name) const;
    bool IsCurrentUserAdmin() const;
    // "admin" with the configured initial password; never with an empty
    // password or without the setting.
    bool IsBuiltInAdmin(const std::wstring& name, const std::wstring& password) const;

private:
    // Stores the record and, when that worked, puts it into the map.
    bool StoreRecord(const std::wstring& name, const std::string& record);

    mutable CMutexLock lock_;
    UserMap users_;
    std::wstring currentUser_;
};
