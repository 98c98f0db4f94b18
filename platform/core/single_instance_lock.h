// A named lock that only one process of the user can hold at a time: a lock
// file in the runtime folder held with flock(). The system drops it when its
// holder ends, however it ends.
#pragma once

#include <string>

namespace core {

class SingleInstanceLock {
public:
    enum class State {
        Held,           // this object holds the lock
        HeldElsewhere,  // another process, or another lock object, holds it
        Failed,         // the lock file could not be opened, or the name is unusable
    };

    // Tries once, without waiting, to take the lock `name`: the file
    // RuntimeDir() + name + ".lock". A name that is empty, "." or "..", or
    // holds '/', is refused (Failed).
    explicit SingleInstanceLock(const std::string& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }

private:
    int fd_ = -1;
    State state_ = State::Failed;
};

}  // namespace core
