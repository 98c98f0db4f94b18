// The places for live codecs: at most eight exist at a time, and deleting one
// frees its place. Any thread; guarded by its own lock.
#pragma once

#include <mutex>

namespace imvex {

class CodecPool {
public:
    static constexpr int kPlaces = 8;

    // The process's pool, made on first use.
    static CodecPool& Shared();

    // False when every place is taken.
    bool Take();
    void Give();

private:
    std::mutex mutex_;
    int taken_ = 0;
};

}  // namespace imvex
