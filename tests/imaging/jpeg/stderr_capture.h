// Captures what the process writes to file descriptor 2 while it lives, for
// tests that the library prints nothing.
#pragma once

#include <string>

namespace imvextest {

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far.
    std::string Text() const;

private:
    int saved_ = -1;
    std::string path_;
};

}  // namespace imvextest
