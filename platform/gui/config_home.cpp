/*
 * Finds the base folder by cutting the last name off core::ConfigDir().
 */
#include "platform/gui/config_home.h"

#include "platform/core/folders.h"

namespace gui {

std::string ConfigHome() {
    std::string folder = core::ConfigDir();  // ".../CorvanePlayer/"
    // With the final '/' left on, rfind would stop there and cut nothing.
    folder.pop_back();
    return folder.substr(0, folder.rfind('/') + 1);
}

}  // namespace gui
