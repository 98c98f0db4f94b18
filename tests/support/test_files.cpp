/*
 * Wraps streams, directory calls and stat calls in functions that keep no state between them. The
 * reading functions turn a failure into an empty or zero result, so an empty file and a missing
 * one look alike to the caller. SetModified instead reports its failure to the running test.
 */
#include "tests/support/test_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace testsupport {

void WriteFile(const std::string& path, const std::string& content) {
    // The temporary stream is flushed and closed at the end of this statement, so a read right
    // after the call finds the bytes.
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string ReadTree(const std::string& folder) {
    std::string text;
    std::error_code error;
    // With the error code, a folder that cannot be opened yields an end iterator and thus ""
    // instead of an exception. Files come in directory order, which is unspecified.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file()) text += ReadFile(entry.path().string());
    return text;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

std::string ReadLink(const std::string& path) {
    char target[4096];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    // readlink adds no terminating NUL, so the returned length has to bound the text.
    return length < 0 ? "" : std::string(target, static_cast<size_t>(length));
}

void SetModified(const std::string& path, time_t seconds, long nanoseconds) {
    // The first entry is the access time, the second the modification time; UTIME_OMIT makes the
    // call ignore the first.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

}  // namespace testsupport
