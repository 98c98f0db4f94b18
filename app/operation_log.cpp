#include "app/operation_log.h"

#include <vector>

#include "app/oplog/sqlite_db.h"
#include "app/user_mgr.h"
#include "foundation/shell_helpers.h"

void WriteOperationLog(int code, const wchar_t* text) {
    // The name is taken first, so that the user store's lock and the
    // database's are never held together.
    const std::wstring user = CUserMgr::Instance().GetCurrentUserName();
    CSqliteDB::GetInstance()->InsertLog(user, code, text ? text : L"");
}

std::wstring GetHostDescription() {
    static const std::wstring description = [] {
        std::wstring host;
        std::vector<std::wstring> addresses;
        GetHostAddresses(host, addresses);
        return L"computer: Host " + host + L",IP " + (addresses.empty() ? L"" : addresses.front());
    }();
    return description;
}
