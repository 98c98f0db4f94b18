/*
 * Makes a temporary folder, points the per-user environment variables at subfolders of it and
 * removes the tree at the end. The marker variable hands the root on to child processes, which
 * reuse it and stay non-owners. g_root repeats the root for code that has no TestHome at hand.
 */
#include "tests/support/test_home.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace testsupport {
namespace {

constexpr const char* kMarker = "CORVANE_TEST_HOME";
std::string g_root;

void MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create " + path);
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    // A nonzero result stops the nftw walk and becomes its return value, which RemoveTree reports
    // as false.
    return remove(path) == 0 ? 0 : -1;
}

}  // namespace

TestHome::TestHome() {
    const char* inherited = getenv(kMarker);
    struct stat st {};
    // An empty marker, or one whose folder is gone, is ignored and a fresh home is made.
    if (inherited && *inherited && stat(inherited, &st) == 0 && S_ISDIR(st.st_mode)) {
        root_ = inherited;
        g_root = root_;
        return;
    }
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/corvane-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    owned_ = true;
    g_root = root_;
    const struct {
        const char* variable;
        const char* folder;
    } layout[] = {
        {"XDG_CONFIG_HOME", "config"}, {"XDG_STATE_HOME", "state"},
        {"XDG_CACHE_HOME", "cache"},   {"XDG_DATA_HOME", "data"},
        {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"},
        {"HOME", "home"},
    };
    for (const auto& entry : layout) {
        const std::string folder = root_ + "/" + entry.folder;
        MakeFolder(folder);
        setenv(entry.variable, folder.c_str(), 1);
    }
    setenv(kMarker, root_.c_str(), 1);
}

TestHome::~TestHome() {
    if (owned_) RemoveTree(root_);
}

const std::string& HomeRoot() { return g_root; }

bool RemoveTree(const std::string& path) {
    // FTW_DEPTH visits the contents before their folder, since remove only takes empty folders.
    // The 16 caps the directory descriptors held open at once.
    return nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

std::string FixturePath(const std::string& relative) {
    return std::string(CORVANE_SOURCE_DIR) + "/tests/fixtures/" + relative;
}

}  // namespace testsupport
