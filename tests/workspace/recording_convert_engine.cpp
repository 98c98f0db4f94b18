#include "tests/workspace/recording_convert_engine.h"

namespace workspacetest {

namespace {

std::mutex recordMutex;
std::vector<std::string> recorded;
ConvertEngineCalls realCalls;

// The entry `Member` of the table, recorded as `name` and handed on.
template <auto Member>
struct PassThrough;
template <typename Result, typename... Args, Result (*ConvertEngineCalls::*Member)(Args...)>
struct PassThrough<Member> {
    static inline const char* name = nullptr;
    static Result Call(Args... args) {
        RecordingConvertEngine::Record(name);
        return (RecordingConvertEngine::Real().*Member)(args...);
    }
};

template <auto Member>
void Front(ConvertEngineCalls& calls, const char* name) {
    PassThrough<Member>::name = name;
    calls.*Member = &PassThrough<Member>::Call;
}

}  // namespace

RecordingConvertEngine::RecordingConvertEngine() : saved_(ConvertEngine()) {
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        recorded.clear();
    }
    ConvertEngineCalls& calls = ConvertEngine();
    Front<&ConvertEngineCalls::openConvert>(calls, "AVPLAY_OpenConvert");
    Front<&ConvertEngineCalls::setConvertToolTip>(calls, "AVPLAY_SetConvertToolTip");
    Front<&ConvertEngineCalls::setConvertUserName>(calls, "AVPLAY_SetConvertUserName");
    Front<&ConvertEngineCalls::setConvertCallBack>(calls, "AVPLAY_SetConvertCallBack");
    Front<&ConvertEngineCalls::setConvertVideoParam>(calls, "AVPLAY_SetConvertVideoParam");
    Front<&ConvertEngineCalls::startConvert>(calls, "AVPLAY_StartConvert");
    Front<&ConvertEngineCalls::stopConvert>(calls, "AVPLAY_StopConvert");
    Front<&ConvertEngineCalls::closeConvert>(calls, "AVPLAY_CloseConvert");
    Front<&ConvertEngineCalls::newMultiConvert>(calls, "AVPLAY_NewMultiConvert");
    Front<&ConvertEngineCalls::openMultiConvert>(calls, "AVPLAY_OpenMultiConvert");
    Front<&ConvertEngineCalls::setConvertMultiCallBack>(calls, "AVPLAY_SetConvertMultiCallBack");
    Front<&ConvertEngineCalls::setMultiConvertUserName>(calls, "AVPLAY_SetMultiConvertUserName");
    Front<&ConvertEngineCalls::startMultiConvert>(calls, "AVPLAY_StartMultiConvert");
    Front<&ConvertEngineCalls::stopMultiConvert>(calls, "AVPLAY_StopMultiConvert");
    Front<&ConvertEngineCalls::closeMultiConvert>(calls, "AVPLAY_CloseMultiConvert");
    Front<&ConvertEngineCalls::newMultiCombine>(calls, "AVPLAY_NewMultiCombine");
    Front<&ConvertEngineCalls::openMultiCombine>(calls, "AVPLAY_OpenMultiCombine");
    Front<&ConvertEngineCalls::setCombineMultiCallBack>(calls, "AVPLAY_SetCombineMultiCallBack");
    Front<&ConvertEngineCalls::startMultiCombine>(calls, "AVPLAY_StartMultiCombine");
    Front<&ConvertEngineCalls::stopMultiCombine>(calls, "AVPLAY_StopMultiCombine");
    Front<&ConvertEngineCalls::closeMultiCombine>(calls, "AVPLAY_CloseMultiCombine");
}

RecordingConvertEngine::~RecordingConvertEngine() { ConvertEngine() = saved_; }

std::vector<std::string> RecordingConvertEngine::Calls() const {
    std::lock_guard<std::mutex> lock(recordMutex);
    return recorded;
}

void RecordingConvertEngine::Record(const char* call) {
    std::lock_guard<std::mutex> lock(recordMutex);
    recorded.emplace_back(call);
}

const ConvertEngineCalls& RecordingConvertEngine::Real() { return realCalls; }

}  // namespace workspacetest
