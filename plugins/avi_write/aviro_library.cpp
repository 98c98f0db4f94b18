/*
 * Opens an AVI library and fills a table of function pointers from its exported names.
 * LoadAviroLibrary keeps one shared table per known type and calls OpenAviroLibrary while that
 * slot is empty. The table also owns the library object, so callers should hold the shared pointer
 * for as long as they use its functions.
 */
#include "plugins/avi_write/aviro_library.h"

#include <mutex>

#include "foundation/helpers/log.h"
#include "platform/core/folders.h"
#include "plugins/avi_write/library_by_stem.h"

namespace {

// Symbols are matched by name alone; the cast trusts the declared signature, so the header and the
// library must agree.
template <class Pointer>
bool Resolve(const core::DynamicLibrary& library, const char* name, Pointer& pointer) {
    pointer = reinterpret_cast<Pointer>(library.Symbol(name));
    return pointer != nullptr;
}

std::shared_ptr<const AviroLibrary> OpenAviroLibrary(int type) {
    // An unknown type has no stem, so its path stays empty, nothing is opened and the load failure
    // below is logged.
    const char* stem = type == kAviroNormalType ? "Aviro_Normal" : type == kAviroRecorderType ? "Aviro" : nullptr;
    const std::string path = stem == nullptr ? "" : FindLibraryByStem(core::ProgramFolder(), stem);
    auto loaded = std::make_shared<AviroLibrary>();
    if (!path.empty()) loaded->library = core::DynamicLibrary::Open(path);
    if (!loaded->library.IsOpen()) {
        CLog::Write(CLog::GetInstance(), 2, "Load dll failed. ddl type is : %d ", type);
        return nullptr;
    }
    const core::DynamicLibrary& l = loaded->library;
    const bool complete =
        Resolve(l, "AR_OpenFile", loaded->openFile) && Resolve(l, "AR_ReadFrame", loaded->readFrame) &&
        Resolve(l, "AR_BackwardIFrame", loaded->backwardIFrame) &&
        Resolve(l, "AR_ForwardIFrame", loaded->forwardIFrame) &&
        Resolve(l, "AR_Seek_FirstIFrame", loaded->seekFirstIFrame) && Resolve(l, "AR_Seek_End", loaded->seekEnd) &&
        Resolve(l, "AR_Seek_IFrame", loaded->seekIFrame) && Resolve(l, "AR_Get_Total_Time", loaded->totalTime) &&
        Resolve(l, "AR_CloseFile", loaded->closeFile) && Resolve(l, "AR_ReadHeader", loaded->readHeader) &&
        Resolve(l, "AR_KROhead", loaded->kroHead) && Resolve(l, "AR_GetLastPos", loaded->lastPos) &&
        Resolve(l, "AW_OpenFile", loaded->writeOpen) && Resolve(l, "AW_Set_Video", loaded->writeVideo) &&
        Resolve(l, "AW_Set_Audio", loaded->writeAudio) && Resolve(l, "AW_WriteFrame", loaded->writeFrame) &&
        Resolve(l, "AW_CloseFile", loaded->writeClose) && Resolve(l, "AW_set_index", loaded->writeIndex) &&
        Resolve(l, "AW_WriteHeader", loaded->writeHeader);
    // Kept out of the chain above, so a missing entry leaves totalUs null without failing the
    // load; callers must test it.
    Resolve(l, "AR_Get_Total_Us", loaded->totalUs);
    if (!complete) {
        CLog::Write(CLog::GetInstance(), 2, "AVI library %s lacks an entry point: %s", path.c_str(),
                    l.Error().c_str());
        return nullptr;
    }
    return loaded;
}

}  // namespace

std::shared_ptr<const AviroLibrary> LoadAviroLibrary(int type) {
    static std::mutex mutex;
    static std::shared_ptr<const AviroLibrary> loaded[2];
    // Unknown types must not reach the array: type 1 uses slot 0 and type 2 slot 1.
    if (type != kAviroNormalType && type != kAviroRecorderType) return OpenAviroLibrary(type);
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<const AviroLibrary>& slot = loaded[type - 1];
    // The mutex is held during the load, so concurrent callers wait instead of loading twice. A
    // failure leaves the slot null, and the next call tries again.
    if (!slot) slot = OpenAviroLibrary(type);
    return slot;
}
