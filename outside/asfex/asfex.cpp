// The exported calls: argument checks and the handles' lifetime; the work is
// done by AsfReader and AsfWriter. No exception leaves the library.
#include "outside/asfex/asfex.h"

#include <cstdlib>
#include <new>

#include "outside/asfex/asf_reader.h"
#include "outside/asfex/asf_writer.h"
#include "platform/core/random_access_source.h"
#include "platform/core/call_guard.h"

namespace {

// Makes no copy: the span is valid only as long as the caller's buffer, which is enough for the
// length of one call. Null with length 0 gives an empty span.
std::span<const uint8_t> Bytes(const void* data, uint32_t length) {
    return {static_cast<const uint8_t*>(data), length};
}

}  // namespace

extern "C" {

int ASF_LibInit() { return 0; }

int ASF_CreateReader(AsfReader** out, const char* path) {
    if (!out) return ASF_E_ARGUMENT;
    *out = nullptr;
    if (!path) return ASF_E_ARGUMENT;
    // The lambda holds all the work that may allocate, so that running out of memory comes back as
    // ASF_E_MEMORY instead of an exception crossing the C boundary.
    return core::GuardedCallOn<std::bad_alloc>(ASF_E_MEMORY, [&] {
        std::unique_ptr<AsfReader> reader;
        const int result = AsfReader::Open(core::RandomAccessSource::OpenFile(path), reader);
        *out = reader.release();
        return result;
    });
}

// Copies a plain struct that was filled earlier. Nothing is read or allocated here, so the call
// needs no guard.
int ASF_ReadFileInfo(AsfReader* reader, AsfFileInfo* info) {
    if (!reader || !info) return ASF_E_ARGUMENT;
    *info = reader->FileInfo();
    return 0;
}

int ASF_ReadFrame(AsfReader* reader, AsfFrame* frame) {
    if (!reader || !frame) return ASF_E_ARGUMENT;
    return core::GuardedCallOn<std::bad_alloc>(ASF_E_MEMORY, [&] { return reader->ReadFrame(*frame); });
}

int ASF_ForwardIFrame(AsfReader* reader, AsfFrame* frame) {
    if (!reader || !frame) return ASF_E_ARGUMENT;
    return core::GuardedCallOn<std::bad_alloc>(ASF_E_MEMORY, [&] { return reader->ForwardKeyFrame(*frame); });
}

int ASF_BackwardIFrame(AsfReader* reader, AsfFrame* frame) {
    if (!reader || !frame) return ASF_E_ARGUMENT;
    return core::GuardedCallOn<std::bad_alloc>(ASF_E_MEMORY, [&] { return reader->BackwardKeyFrame(*frame); });
}

int ASF_FreeFrame(AsfFrame* frame) {
    if (!frame) return 0;
    // The bytes are released with free, so whatever fills a frame must allocate them with malloc
    // or its relatives, not with new.
    std::free(frame->data);
    // Lets the same frame be freed twice without harm. A copy of the struct made earlier still
    // holds the old pointer and must not be freed as well.
    frame->data = nullptr;
    return 0;
}

// The last argument is accepted for the callers' sake and has no effect. The stream number is
// checked by the reader, not here.
int ASF_SeekFrame(AsfReader* reader, int stream, uint64_t timeMs, int /*reserved*/) {
    if (!reader) return ASF_E_ARGUMENT;
    return core::GuardedCallOn<std::bad_alloc>(ASF_E_MEMORY, [&] { return reader->SeekFrame(stream, timeMs); });
}

int ASF_SeekEnd(AsfReader* reader) {
    if (!reader) return ASF_E_ARGUMENT;
    // SeekEnd returns nothing, so with a valid handle this call reports success every time.
    reader->SeekEnd();
    return 0;
}

int ASF_DestroyReader(AsfReader* reader) {
    delete reader;
    return 0;
}

int ASF_CreateWriter(AsfWriter** out, const char* path) {
    if (!out) return ASF_E_ARGUMENT;
    *out = nullptr;
    // An empty path is refused before anything is created, with the same code as a null one.
    if (!path || !*path) return ASF_E_ARGUMENT;
    return core::GuardedCallOn<std::bad_alloc>(ASF_E_MEMORY, [&] {
        std::unique_ptr<AsfWriter> writer;
        // Create moves a writer out only on success. After a failure release() gives null, so the
        // caller's handle is null whenever the result is not 0.
        const int result = AsfWriter::Create(path, writer);
        *out = writer.release();
        return result;
    });
}

int ASF_SetVideoStreamParams(AsfWriter* writer, int* stream, const AsfVideoParams* params) {
    if (!writer || !stream || !params) return ASF_E_ARGUMENT;
    return core::GuardedCallOn<std::bad_alloc>(ASF_E_MEMORY, [&] { return writer->AddVideo(*params, *stream); });
}

int ASF_SetAudioStreamParams(AsfWriter* writer, int* stream, const AsfAudioParams* params) {
    if (!writer || !stream || !params) return ASF_E_ARGUMENT;
    return core::GuardedCallOn<std::bad_alloc>(ASF_E_MEMORY, [&] { return writer->AddAudio(*params, *stream); });
}

int ASF_SetBinaryStreamParams(AsfWriter* writer, int* stream, const void* block, uint32_t length) {
    // A null block is allowed with length 0 and adds a stream with an empty header block.
    if (!writer || !stream || (!block && length != 0)) return ASF_E_ARGUMENT;
    return core::GuardedCallOn<std::bad_alloc>(ASF_E_MEMORY,
                                               [&] { return writer->AddBinary(Bytes(block, length), *stream); });
}

int ASF_BeginWriting(AsfWriter* writer) {
    if (!writer) return ASF_E_ARGUMENT;
    return core::GuardedCallOn<std::bad_alloc>(ASF_E_MEMORY, [&] { return writer->Begin(); });
}

int ASF_WriteFrame(AsfWriter* writer, int stream, int64_t timeMs, const void* data,
                   uint32_t length, int keyFrame) {
    // Null data with length 0 passes this check and reaches the writer, which refuses empty frames
    // with the same code, but only after its own state and stream checks.
    if (!writer || (!data && length != 0)) return ASF_E_ARGUMENT;
    return core::GuardedCallOn<std::bad_alloc>(ASF_E_MEMORY, [&] {
        // Any non-zero value marks a key frame, not just 1.
        return writer->WriteFrame(stream, timeMs, Bytes(data, length), keyFrame != 0);
    });
}

int ASF_EndWriting(AsfWriter* writer) {
    if (!writer) return ASF_E_ARGUMENT;
    return core::GuardedCallOn<std::bad_alloc>(ASF_E_MEMORY, [&] { return writer->End(); });
}

int ASF_Fd(AsfWriter* writer) {
    if (!writer) return ASF_E_ARGUMENT;
    // Succeeds only after ASF_EndWriting did; before that the writer answers ASF_E_STATE and the
    // file keeps its temporary name.
    return core::GuardedCallOn<std::bad_alloc>(ASF_E_MEMORY, [&] { return writer->Commit(); });
}

int ASF_DestroyWriter(AsfWriter* writer) {
    // Deleting null does nothing, so a handle left null by a failed create can be passed here.
    delete writer;
    return 0;
}

}  // extern "C"
