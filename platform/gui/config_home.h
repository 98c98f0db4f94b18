// The user's configuration base folder, where files shared with other
// programs live beside the program's own folder.
#pragma once

#include <string>

namespace gui {

// $XDG_CONFIG_HOME (else ~/.config) with a trailing '/': the parent of
// core::ConfigDir().
std::string ConfigHome();

}  // namespace gui
