// The engine's conversion calls fronted with a recording pass-through: each
// call the conversion handles make is written down by name, in order, and
// handed on to the real engine unchanged. In place for the object's
// lifetime; one at a time.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "workspace/engine/convert_engine_calls.h"

namespace workspacetest {

class RecordingConvertEngine {
public:
    RecordingConvertEngine();
    ~RecordingConvertEngine();
    RecordingConvertEngine(const RecordingConvertEngine&) = delete;
    RecordingConvertEngine& operator=(const RecordingConvertEngine&) = delete;

    // "AVPLAY_OpenConvert", ... in the order made.
    std::vector<std::string> Calls() const;

    // For the pass-through.
    static void Record(const char* call);
    static const ConvertEngineCalls& Real();

private:
    ConvertEngineCalls saved_;
};

}  // namespace workspacetest
