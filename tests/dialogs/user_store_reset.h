// The process-wide user store outlives each test's home: a test removes the
// users it made while their home still exists, so the next starts empty.
#pragma once

#include "app/user_mgr.h"

inline void ForgetUsersOfThisHome() {
    CUserMgr& users = CUserMgr::Instance();
    for (const auto& user : users.GetUsers()) users.DeleteUser(user.first);
    users.SetLoginRequired(false);
    users.SetCurrentUser(L"");
}
