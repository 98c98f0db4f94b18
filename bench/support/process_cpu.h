// The processor time the whole process (every thread) has used, split into
// user and kernel time: the cost of a piece of work on a busy machine, where
// the wall time also counts what other processes take.
#pragma once

#include <sys/resource.h>

namespace benchsupport {

struct ProcessCpu {
    double userSeconds = 0;
    double kernelSeconds = 0;

    static ProcessCpu Now() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
    }
    double Total() const { return userSeconds + kernelSeconds; }
    ProcessCpu operator-(const ProcessCpu& earlier) const {
        return {userSeconds - earlier.userSeconds, kernelSeconds - earlier.kernelSeconds};
    }
    ProcessCpu& operator+=(const ProcessCpu& more) {
        userSeconds += more.userSeconds;
        kernelSeconds += more.kernelSeconds;
        return *this;
    }
};

}  // namespace benchsupport
