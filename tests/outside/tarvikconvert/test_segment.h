// A converter segment for tests, under a name of this run's own, mapped once
// as the player and once as a converter would, and unlinked at the end.
#pragma once

#include <unistd.h>

#include <string>

#include "outside/tarvikconvert/include/convert_protocol.h"
#include "platform/core/shared_memory.h"

namespace convertertest {

class TestSegment {
public:
    explicit TestSegment(int places)
        : name_("/corvane-converter-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter_)),
          player_(*core::SharedMemory::Create(name_, ConvertMappingSize(places))),
          converter_(*core::SharedMemory::Open(name_)) {}
    ~TestSegment() { core::SharedMemory::Unlink(name_); }

    const std::string& Name() const { return name_; }
    core::SharedMemory& Player() { return player_; }
    core::SharedMemory& Converter() { return converter_; }

private:
    static inline int counter_ = 0;
    std::string name_;
    core::SharedMemory player_;
    core::SharedMemory converter_;
};

}  // namespace convertertest
