// Per-user folders of a benchmark run's own, so that a run leaves nothing
// behind in the real home.
#pragma once

#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace benchsupport {

class BenchHome {
public:
    // Points each variable at a fresh temporary folder. `beforeRemoval`
    // closes whatever the benchmark left open there.
    BenchHome(const char* tag, std::initializer_list<const char*> variables,
              std::function<void()> beforeRemoval = {})
        : beforeRemoval_(std::move(beforeRemoval)) {
        std::string pattern = std::string("/tmp/corvane-") + tag + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        root_ = pattern;
        for (const char* variable : variables) setenv(variable, root_.c_str(), 1);
    }
    ~BenchHome() {
        if (beforeRemoval_) beforeRemoval_();
        if (!root_.empty()) nftw(root_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    const std::string& Root() const { return root_; }

private:
    static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
        return remove(path);
    }

    std::string root_;
    std::function<void()> beforeRemoval_;
};

}  // namespace benchsupport
