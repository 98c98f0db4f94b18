// The twelve exported calls over the reader table. No exception leaves them:
// a failed allocation gives -1.
#include <cstdint>
#include <memory>
#include <new>

#include "backends/record_parser/include/recolt.h"
#include "backends/record_parser/reader_table.h"
#include "platform/core/call_guard.h"

namespace {

// Reads a frame after an optional control command (a key-frame step).
int ReadAfter(int handle, int command, void** data, QAN_RP_FRAME_INFO* info) {
    if (data == nullptr || info == nullptr) return -1;
    const auto reader = Readers().Find(handle);
    if (!reader) return -1;
    if (command >= 0) {
        const int step = reader->Control(command, nullptr);
        if (step != 0) return step;
    }
    return reader->ReadFrame(data, info);
}

int Command(int handle, int command, void* argument) {
    const auto reader = Readers().Find(handle);
    return reader ? reader->Control(command, argument) : -1;
}

}  // namespace

extern "C" {

int QAN_RP_Init() {
    Readers().Start();
    return 0;
}

int QAN_RP_End() {
    Readers().Stop();
    return 0;
}

int QAN_RP_OpenFile(int* handle, const char* path) {
    if (handle == nullptr || path == nullptr || !Readers().Started()) return -1;
    return core::GuardedCallOn<std::bad_alloc>(-1, [&] {
        auto reader = std::make_shared<CH264Stream_Rder>();
        reader->Init();
        if (reader->Open(path) != 0) return -1;
        const int slot = Readers().Add(std::move(reader));
        if (slot < 0) return -1;
        *handle = slot;
        return 0;
    });
}

int QAN_RP_CloseFile(int handle) { return Readers().Remove(handle) ? 0 : -1; }

int QAN_RP_ReadFileInfo(int handle, QAN_RP_FILE_INFO* info, char* terminal) {
    if (info == nullptr || terminal == nullptr) return -1;
    const auto reader = Readers().Find(handle);
    return reader ? reader->ReadFileInfo(info, terminal) : -1;
}

int QAN_RP_SeekBegin(int handle) { return Command(handle, CH264Stream_Rder::kSeekStart, nullptr); }

int QAN_RP_SeekEnd(int handle) { return Command(handle, CH264Stream_Rder::kSeekEnd, nullptr); }

int QAN_RP_SeekIFrame(int handle, uint32_t timeLow, uint32_t timeHigh) {
    uint64_t timeMs = uint64_t{timeHigh} << 32 | timeLow;
    return Command(handle, CH264Stream_Rder::kSeekTime, &timeMs);
}

int QAN_RP_GetNextFrame(int handle, void** data, QAN_RP_FRAME_INFO* info) {
    return ReadAfter(handle, -1, data, info);
}

// The bytes need no reader: they are given back whatever became of the
// handle, and only the result tells that it is no longer valid.
int QAN_RP_FreeFrame(int handle, void** data) {
    if (data == nullptr) return -1;
    const bool known = Readers().Find(handle) != nullptr;
    CH264Stream_Rder::GiveBack(data);
    return known ? 0 : -1;
}

int QAN_RP_GetNextIFrame(int handle, void** data, QAN_RP_FRAME_INFO* info) {
    return ReadAfter(handle, CH264Stream_Rder::kStepBackward, data, info);
}

int QAN_RP_GetPrevIFrame(int handle, void** data, QAN_RP_FRAME_INFO* info) {
    return ReadAfter(handle, CH264Stream_Rder::kStepForward, data, info);
}

}  // extern "C"
