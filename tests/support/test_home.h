// A private home for one test process: every per-user folder the program
// writes to points into a fresh 0700 temporary folder.
#pragma once

#include <string>

namespace testsupport {

class TestHome {
public:
    // Creates the home and points XDG_*, TMPDIR and HOME into it, unless a
    // parent test process already made one (death-test children), which is
    // then reused and left for the parent to remove.
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::string& Root() const { return root_; }

private:
    std::string root_;
    bool owned_ = false;
};

// The root of the current test process's home ("" before TestHome ran).
const std::string& HomeRoot();

// Removes a folder tree without following links. Returns false on any failure.
bool RemoveTree(const std::string& path);

// Path of a committed fixture below tests/fixtures/.
std::string FixturePath(const std::string& relative);

}  // namespace testsupport
