// A file the engine writes: made under "<stem>.part<extension>" beside its
// final name, renamed when complete, removed when it is not.
#pragma once

#include <string>
#include <vector>

namespace zentho {

// The extension of `path` with its dot, lower-cased ("" when none).
std::string LowerExtension(const std::string& path);

// True when `path` names one of `inputs` (same device and inode), by any
// name or link.
bool IsAnyOf(const std::string& path, const std::vector<std::string>& inputs);

// True when the folder `path` would be written into exists.
bool FolderOfExists(const std::string& path);

class OutputFile {
public:
    explicit OutputFile(std::string finalPath);
    // Removes the temporary file unless committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& FinalPath() const { return final_; }
    const std::string& TemporaryPath() const { return temporary_; }
    // Renames the temporary file to the final name; false (and the temporary
    // file removed) when that fails.
    bool Commit();

private:
    std::string final_;
    std::string temporary_;
    bool committed_ = false;
};

}  // namespace zentho
