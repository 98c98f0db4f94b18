// The built-in account's initial password. It is read when the user store
// needs it, never cached, and never logged.
#include "app/setting.h"
#include "app/setting_keys.h"

QString CSetting::GetAdminInitialPassword() const {
    return ReadWholeText(setting_key::kPassword, setting_key::kAdminInitialPassword);
}
