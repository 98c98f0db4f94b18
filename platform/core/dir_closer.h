// Closes a folder listing opened with opendir, for a std::unique_ptr that
// owns the DIR handle. A type of its own rather than &closedir, whose
// attributes a template argument would drop.
#pragma once

#include <dirent.h>

namespace core {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace core
