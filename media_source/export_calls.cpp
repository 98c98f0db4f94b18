/*
 * Adapts plain C arguments to the module's search, reader and writer objects. A handle is a raw
 * object pointer: opening releases ownership to the caller, and the matching close takes it back
 * and destroys the object. Calls that take a handle answer a null one with 1 before using it.
 * Nothing here can tell a reader handle from a writer handle, so each may go only to calls of its
 * own kind, and to none after its close.
 */
#include "media_source/export_calls.h"

#include <memory>

#include "media_source/watermark.h"
#include "media_source/writer_params.h"

namespace zidero::exports {

namespace {

// The cast from void* checks nothing; it is right because FEOpenFile releases exactly a CRecFile
// pointer.
CRecFile* Reader(void* handle) { return static_cast<CRecFile*>(handle); }
// InitWriteFile hands the writer out as this base type, whatever its concrete class, so the cast
// back must name the same type.
CFileWrite* Writer(void* handle) { return static_cast<CFileWrite*>(handle); }

}  // namespace

int ZIDERO_Initialize() {
    const auto hook = ModuleExportHooks().initialize;
    return hook ? hook() : 0;
}

int ZIDERO_UnInitialize() {
    const auto hook = ModuleExportHooks().uninitialize;
    return hook ? hook() : 0;
}

// The user pointer is not touched here; it goes to the search together with the callback.
int ZIDERO_SearchDay(const char* root, void* user, ZIDERO_DAY_CALLBACK callback) {
    if (root == nullptr) return 1;
    return ModuleSearch().SearchDay(root, user, callback);
}

int ZIDERO_SearchFile(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback) {
    if (folder == nullptr) return 1;
    return ModuleSearch().SearchFile(folder, user, callback);
}

int ZIDERO_SearchMatchFile(const char* path, void* user, ZIDERO_GROUP_CALLBACK callback) {
    if (path == nullptr) return 1;
    return ModuleSearch().SearchMatchFile(path, user, callback);
}

int ZIDERO_SearchEvent(const char* folder, void* user, ZIDERO_EVENT_CALLBACK callback) {
    if (folder == nullptr) return 1;
    return ModuleSearch().SearchEvent(folder, user, callback);
}

// 0 means that the search found a base name in the path. The null test comes first, so a null path
// never reaches the search.
int ZIDERO_CheckFileName(const char* path) {
    return path != nullptr && ModuleSearch().GetFileBaseName(path) != nullptr ? 0 : 1;
}

// All arguments go on as given, null ones included, and the search's answer is the result.
int ZIDERO_CheckFile(const char* path, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                     ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames) {
    return ModuleSearch().CheckFile(path, keys, keyCount, checkKey, terminal, ioNames);
}

int ZIDERO_CheckFolder(const char* folder, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                       ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames) {
    return ModuleSearch().CheckFolder(folder, keys, keyCount, checkKey, terminal, ioNames);
}

int ZIDERO_FEOpenFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                      void** handle) {
    if (path == nullptr || handle == nullptr) return 1;
    // Starts as a failure, so an open that leaves it unset is not taken for success.
    int result = 1;
    std::unique_ptr<CRecFile> reader(ModuleSearch().OpenRecFile(path, channel, keys, keyCount, checkKey, &result));
    // Without a reader the result must not be 0, as a caller would then use a handle that was
    // never set: 0 becomes 1, while another code such as 3 is kept.
    if (!reader) return result == 0 ? 1 : result;
    // A reader that comes with a failure code is destroyed on return, and the caller's handle
    // stays untouched.
    if (result != 0) return result;
    *handle = reader.release();
    return 0;
}

int ZIDERO_FECloseFile(void* handle) {
    if (handle == nullptr) return 1;
    // Ownership is taken before closing, so the reader is destroyed even if CloseFile throws.
    std::unique_ptr<CRecFile> reader(Reader(handle));
    reader->CloseFile();
    return 0;
}

int ZIDERO_FEGetWaveFormat(void* handle, ZIDERO_WAVE_FORMAT* format, int* frameBytes, int* audioType,
                           int* audioExtra) {
    if (handle == nullptr) return 1;
    return Reader(handle)->GetWaveFormat(format, frameBytes, audioType, audioExtra);
}

int ZIDERO_HasWaterMark(void* handle) {
    if (handle == nullptr) return 1;
    return Reader(handle)->HasWaterMark();
}

int ZIDERO_GetWaterMarkKeyUser(void* handle, char* key, char* user) {
    if (handle != nullptr && key != nullptr && user != nullptr) Reader(handle)->GetWaterMarkKeyUser(key, user);
    return 1;
}

int ZIDERO_FEGetFileInfo(void* handle, ZIDERO_FILE_INFO* info) {
    if (handle == nullptr) return 1;
    return Reader(handle)->GetFileInfo(info);
}

int ZIDERO_FEGetIOName(void* handle, ZIDERO_IO_NAME* ioNames) {
    if (handle == nullptr) return 1;
    return Reader(handle)->GetIOName(ioNames);
}

int ZIDERO_FEGetTerminalInfo(void* handle, ZIDERO_TERMINAL_INFO* terminal) {
    if (handle == nullptr) return 1;
    return Reader(handle)->GetTerminalInfo(terminal);
}

// Every output pointer is required: one null among them gives 1 and leaves the others unwritten.
int ZIDERO_FEGetVideoParam(void* handle, int* width, int* height, double* frameRate, char* codec) {
    if (handle == nullptr || !width || !height || !frameRate || !codec) return 1;
    Reader(handle)->GetVideoParam(width, height, frameRate, codec);
    return 0;
}

int ZIDERO_FEGetAudioParam(void* handle, int* value1, int* value2, int* value3, int* value4, int* value5) {
    if (handle == nullptr || !value1 || !value2 || !value3 || !value4 || !value5) return 1;
    Reader(handle)->GetAudioParam(value1, value2, value3, value4, value5);
    return 0;
}

// Hands out a pointer and a length from the reader instead of filling a caller's buffer.
int ZIDERO_FEGetVideoHead(void* handle, const uint8_t** head, uint32_t* length) {
    if (handle == nullptr || head == nullptr || length == nullptr) return 1;
    Reader(handle)->GetVideoHead(head, length);
    return 0;
}

int ZIDERO_FESeekBegin(void* handle) {
    if (handle == nullptr) return 1;
    return Reader(handle)->SeekBegin();
}

// Only the frame is required; a null info is passed on to the reader.
int ZIDERO_FEReadFrame(void* handle, ZIDERO_FRAME* frame, ZIDERO_FRAME* info) {
    if (handle == nullptr || frame == nullptr) return 1;
    return Reader(handle)->ReadFrame(frame, info);
}

// The reader's second seek argument is fixed at 0, so callers of this export cannot choose it.
int ZIDERO_FESeekIFrame(void* handle, uint64_t us) {
    if (handle == nullptr) return 1;
    return Reader(handle)->SeekIFrame(us, 0);
}

uint64_t ZIDERO_FESeekIFrameAndGetPts(void* handle, uint64_t us) {
    if (handle == nullptr) return 1;
    return Reader(handle)->SeekIFrameAndGetPts(us);
}

int ZIDERO_FEBackwardIFrame(void* handle, ZIDERO_FRAME* frame, ZIDERO_FRAME* info) {
    if (handle == nullptr || frame == nullptr) return 1;
    return Reader(handle)->BackwardIFrame(frame, info);
}

int ZIDERO_FEForwardIFrame(void* handle, ZIDERO_FRAME* frame, ZIDERO_FRAME* info) {
    if (handle == nullptr || frame == nullptr) return 1;
    return Reader(handle)->ForwardIFrame(frame, info);
}

// Needs no open file: it judges the bytes by this module's own tag, so modules with different tags
// may answer differently for the same data.
int ZIDERO_CheckWaterMark(const uint8_t* data, uint32_t length) {
    return CheckWaterMarkRule(data, length, ModuleWaterMarkTag());
}

int ZIDERO_HasGPS(void* handle) {
    if (handle == nullptr) return 1;
    return Reader(handle)->HasGPS();
}

void* ZIDERO_InitWriteFile(const char* path) {
    if (path == nullptr) return nullptr;
    std::unique_ptr<CFileWrite> writer(CreateModuleWriter(path));
    // A writer that cannot open its file is destroyed here, so a non-null handle means an opened
    // file.
    if (!writer || !writer->OpenFile(path)) return nullptr;
    return writer.release();
}

// SetVideoParam receives an untyped block and its size, so the block's layout must match the
// writer's kind, which IsAviWriter decides. The last parameter is ignored.
int ZIDERO_WriteFileVideoParam(void* handle, const ZIDERO_VIDEO_PARAM* param, int) {
    if (handle == nullptr || param == nullptr) return 1;
    CFileWrite* writer = Writer(handle);
    if (writer->IsAviWriter()) {
        const AviVideoBlock block = ToAviVideoBlock(*param);
        writer->SetVideoParam(&block, sizeof block);
    } else {
        const Stream264VideoBlock block = To264VideoBlock(*param);
        writer->SetVideoParam(&block, sizeof block);
    }
    return 0;
}

int ZIDERO_WriteFileAudioParam(void* handle, const ZIDERO_AUDIO_PARAM* param, int) {
    if (handle == nullptr || param == nullptr) return 1;
    CFileWrite* writer = Writer(handle);
    if (writer->IsAviWriter()) {
        // The AVI audio block also depends on whether the writer is a normal AVI one, which the
        // video block does not.
        const AviAudioBlock block = ToAviAudioBlock(*param, writer->IsNormalAvi() != 0);
        writer->SetAudioParam(&block, sizeof block);
    } else {
        const Stream264AudioBlock block = To264AudioBlock(*param);
        writer->SetAudioParam(&block, sizeof block);
    }
    return 0;
}

// The writer reports success as true, while the exports use 0, hence the inversion. Head and
// length are passed on unchecked.
int ZIDERO_WriteFileHeadParam(void* handle, const void* head, uint32_t length) {
    if (handle == nullptr) return 1;
    return Writer(handle)->WriteHeadParam(head, length) ? 0 : 1;
}

// The frame must not be null; the remaining values reach the writer unchanged, and its true
// becomes 0.
int ZIDERO_WriteFileWriteFrame(void* handle, const ZIDERO_FRAME* frame, int audioRate, int blockSize,
                               int32_t time) {
    if (handle == nullptr || frame == nullptr) return 1;
    return Writer(handle)->WriteFrame(frame, audioRate, blockSize, time) ? 0 : 1;
}

int ZIDERO_WriteFileCloseFile(void* handle) {
    if (handle == nullptr) return 1;
    // The writer is destroyed whether or not closing succeeds, so a result of 1 does not allow a
    // second try with the same handle.
    std::unique_ptr<CFileWrite> writer(Writer(handle));
    // A writer that could not finish its file (a full disk) reports it here.
    return writer->CloseFile() ? 0 : 1;
}

}  // namespace zidero::exports
