/*
 * Sends file descriptor 2 to a temporary file while the object lives, so raw writes are caught as
 * well as stdio ones. The destructor restores the saved descriptor and deletes the file.
 */
#include "tests/imaging/jpeg/stderr_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_processes.h"

namespace imvextest {

StderrCapture::StderrCapture() : path_(testsupport::HomeRoot() + "/stderr." + testsupport::RandomSuffix()) {
    // Text buffered before the capture must leave through the old descriptor, or it would land in
    // the file.
    std::fflush(stderr);
    saved_ = dup(2);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    unlink(path_.c_str());
}

std::string StderrCapture::Text() const {
    std::fflush(stderr);
    return testsupport::ReadFile(path_);
}

}  // namespace imvextest
