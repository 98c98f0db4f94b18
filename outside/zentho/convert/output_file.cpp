/*
 * Checks paths before a write and keeps an unfinished file away from its final name. An OutputFile
 * handles names only: its user writes to the temporary path, closes that file and then calls
 * Commit.
 */
#include "outside/zentho/convert/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "outside/zentho/include/output_names.h"

namespace zentho {

std::string LowerExtension(const std::string& path) {
    std::string extension = path.substr(OutputExtensionStart(path));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool IsAnyOf(const std::string& path, const std::vector<std::string>& inputs) {
    struct stat target {};
    // A path that does not exist yet cannot be one of the inputs.
    if (stat(path.c_str(), &target) != 0) return false;
    for (const std::string& input : inputs) {
        struct stat source {};
        if (stat(input.c_str(), &source) == 0 && source.st_dev == target.st_dev && source.st_ino == target.st_ino)
            return true;
    }
    return false;
}

bool FolderOfExists(const std::string& path) {
    const size_t start = OutputNameStart(path);
    // A bare name such as "a.mp4" starts at 0 and is written into the current folder.
    const std::string folder = start == 0 ? "." : path.substr(0, start);
    struct stat status {};
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// final_ is declared before temporary_, so it is set when the temporary name is made from it; the
// parameter has been moved from by then.
OutputFile::OutputFile(std::string finalPath)
    : final_(std::move(finalPath)), temporary_(TemporaryOutputPath(final_)) {}

OutputFile::~OutputFile() {
    if (!committed_) unlink(temporary_.c_str());
}

bool OutputFile::Commit() {
    // Both names lie in one folder, so the rename replaces an older final file in one step.
    committed_ = std::rename(temporary_.c_str(), final_.c_str()) == 0;
    return committed_;
}

}  // namespace zentho
