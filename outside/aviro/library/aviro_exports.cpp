// The AR_ and AW_ calls over aviro_core. Every call is an exception barrier
// and checks its handle and pointers.
#include <algorithm>
#include <cstring>
#include <memory>

#include "outside/aviro/avi_context.h"
#include "outside/aviro/avi_error.h"
#include "outside/aviro/avi_frame_cursor.h"
#include "outside/aviro/avi_output.h"
#include "outside/aviro/aviro.h"
#include "outside/aviro/library/aviro_variant.h"
#include "platform/core/call_guard.h"
#include "platform/core/export.h"

// Owns one open file. The cursor is built over *context, so context has to be set before it, and
// both end with the reader.
struct AviroReader {
    AviContext* context = nullptr;
    std::unique_ptr<AviFrameCursor> cursor;
    // Set once by AR_OpenFile when the header read returns 1. AR_Seek_FirstIFrame alone reports
    // it, as -2.
    bool damagedHead = false;
    ~AviroReader() { AviClose(context); }
};

struct AviroWriter {
    std::unique_ptr<AviOutput> output;
    int error = 0;
    // Keeps the first nonzero result and returns it from then on: after a 5, a later 0 still comes
    // back as 5. The argument is evaluated first, so the call on the output still runs; only its
    // answer is replaced.
    int Result(int result) { return error = error != 0 ? error : result; }
};

namespace {

// Shared by the three frame reads, which differ only in the cursor method passed as step. A length
// above capacity is returned as it is and leaves type, key, time and check untouched, so callers
// must compare it with capacity before using them.
int ReadInto(AviroReader* reader, int (AviFrameCursor::*step)(uint8_t*, uint32_t, AviFrameHead&), uint8_t* buffer,
             uint32_t capacity, int* type, int* key, uint64_t* time, uint64_t* check) {
    if (reader == nullptr) return -1;
    AviFrameHead head;
    const int length = ((*reader->cursor).*step)(buffer, capacity, head);
    // The sign is tested first because a negative length cast to unsigned becomes a huge number.
    if (length > 0 && static_cast<uint32_t>(length) <= capacity) {
        if (type != nullptr) *type = head.type;
        if (key != nullptr) *key = head.key;
        if (time != nullptr) *time = head.time;
        if (check != nullptr) *check = head.check;
    }
    return length;
}

}  // namespace

extern "C" {

AviroReader* AR_OpenFile(const char* path) {
    return core::GuardedCall(static_cast<AviroReader*>(nullptr), [&]() -> AviroReader* {
        AviOpenOptions options;
        options.allowPlain = AviroReadsPlainFiles();
        // The unique_ptr holds the reader until release(), so a failed open or an exception on the
        // way runs the destructor.
        auto reader = std::make_unique<AviroReader>();
        reader->context = AviOpenRead(path, options);
        if (reader->context == nullptr) return nullptr;
        reader->cursor = std::make_unique<AviFrameCursor>(*reader->context);
        AviHeaderInfo info;
        // No buffer is passed, as only the return value matters here. A result other than 1, even
        // a negative one, still opens the file.
        reader->damagedHead = AviReadExtHeader(reader->context, &info, nullptr, 0, nullptr) == 1;
        // Ownership passes to the caller, who gives it back through AR_CloseFile.
        return reader.release();
    });
}

int AR_ReadFrame(AviroReader* reader, uint8_t* buffer, uint32_t capacity, int* type, int* key, uint64_t* time,
                 uint64_t* check) {
    return core::GuardedCall(-1, [&] {
        return ReadInto(reader, &AviFrameCursor::Read, buffer, capacity, type, key, time, check);
    });
}

int AR_ForwardIFrame(AviroReader* reader, uint8_t* buffer, uint32_t capacity, int* type, int* key, uint64_t* time,
                     uint64_t* check) {
    return core::GuardedCall(-1, [&] {
        return ReadInto(reader, &AviFrameCursor::Forward, buffer, capacity, type, key, time, check);
    });
}

int AR_BackwardIFrame(AviroReader* reader, uint8_t* buffer, uint32_t capacity, int* type, int* key,
                      uint64_t* time, uint64_t* check) {
    return core::GuardedCall(-1, [&] {
        return ReadInto(reader, &AviFrameCursor::Backward, buffer, capacity, type, key, time, check);
    });
}

int AR_Seek_FirstIFrame(AviroReader* reader) {
    if (reader == nullptr) return -1;
    if (!reader->cursor->SeekFirstKey()) return -1;
    // The seek has already succeeded here, so -2 is a warning: the cursor has moved just as it
    // does for 0.
    return reader->damagedHead ? -2 : 0;
}

int AR_Seek_IFrame(AviroReader* reader, uint64_t us, uint64_t* found) {
    if (reader == nullptr) return -1;
    return reader->cursor->SeekKey(us, found) ? 0 : -1;
}

int AR_Get_Total_Time(AviroReader* reader) {
    return reader == nullptr ? 0 : static_cast<int>(reader->cursor->TotalSeconds());
}

uint64_t AR_Get_Total_Us(AviroReader* reader) {
    return core::GuardedCall(uint64_t{0}, [&] { return reader == nullptr ? 0 : reader->cursor->DurationUs(); });
}

int AR_ReadHeader(AviroReader* reader, AviHeaderInfo* info, void* buffer, uint32_t capacity) {
    if (reader == nullptr || info == nullptr) return -1;
    // A null buffer forces the capacity to 0 whatever the caller passed. The result 1, which
    // AR_OpenFile records as a damaged head, counts as success here.
    return AviReadExtHeader(reader->context, info, static_cast<uint8_t*>(buffer), buffer == nullptr ? 0 : capacity,
                            nullptr) < 0
               ? -1
               : 0;
}

uint64_t AR_GetLastPos(AviroReader* reader) { return reader == nullptr ? 0 : reader->cursor->LastPosition(); }

int AR_Seek_End(AviroReader* reader) {
    if (reader == nullptr) return -1;
    reader->cursor->SeekEnd();
    return 0;
}

int AR_CloseFile(AviroReader* reader) {
    // Deleting null does nothing, so a null handle also gives 0, unlike in AW_CloseFile.
    delete reader;
    return 0;
}

int AR_KROhead(AviroReader*) { return -1; }

AviroWriter* AW_OpenFile(const char* path) {
    return core::GuardedCall(static_cast<AviroWriter*>(nullptr), [&]() -> AviroWriter* {
        if (path == nullptr) return nullptr;
        AviOutputOptions options;
        // The variant file linked in decides this: 1 for Aviro_Normal, 0 for Aviro.
        options.finishCode = AviroFinishCode();
        auto writer = std::make_unique<AviroWriter>();
        writer->output = AviOutput::Create(path, options);
        // When Create gives no output, the writer is freed on return and the caller gets null.
        return writer->output == nullptr ? nullptr : writer.release();
    });
}

int AW_set_index(AviroWriter* writer, int on) {
    // Without a writer there is nowhere to keep the error, so it is only returned.
    if (writer == nullptr) return kAviErrNotPermitted;
    return writer->Result(writer->output->SetIndex(on != 0));
}

int AW_Set_Video(AviroWriter* writer, uint32_t width, uint32_t height, double frameRate, const char* codec) {
    if (writer == nullptr) return kAviErrNotPermitted;
    return writer->Result(writer->output->SetVideo(width, height, frameRate, codec));
}

int AW_Set_Audio(AviroWriter* writer, uint32_t channels, uint32_t sampleRate, uint32_t bits, uint32_t formatTag,
                 uint32_t bitRate) {
    if (writer == nullptr) return kAviErrNotPermitted;
    return writer->Result(writer->output->SetAudio(channels, sampleRate, bits, formatTag, bitRate));
}

int AW_WriteHeader(AviroWriter* writer, const void* head, uint32_t length) {
    if (writer == nullptr) return kAviErrNotPermitted;
    return writer->Result(core::GuardedCall(int{kAviErrNoMemory}, [&]() -> int {
        if (head == nullptr) {
            // The refusal also goes through Result, so once the output is abandoned later calls on
            // this writer keep returning an error.
            writer->output->Abandon();
            return kAviErrNotPermitted;
        }
        return writer->output->WriteHead(static_cast<const uint8_t*>(head), length);
    }));
}

// The last argument is accepted and ignored. Any nonzero key marks a key frame.
int AW_WriteFrame(AviroWriter* writer, const void* data, uint32_t size, int kind, int key, uint64_t time,
                  uint64_t) {
    if (writer == nullptr) return kAviErrNotPermitted;
    // The guard runs inside Result, so an error it gives is kept for later calls like one from
    // WriteFrame itself.
    return writer->Result(core::GuardedCall(int{kAviErrNoMemory}, [&]() -> int {
        return writer->output->WriteFrame(static_cast<const uint8_t*>(data), size, kind, key != 0, time);
    }));
}

int AW_CloseFile(AviroWriter* writer) {
    if (writer == nullptr) return kAviErrNotPermitted;
    return core::GuardedCall(int{kAviErrNoMemory}, [&]() -> int {
        // Taken over before Finish, so the writer is deleted even if Finish fails or throws. The
        // handle is dead after this call whatever it returns, and an error from an earlier call
        // wins over Finish's own result.
        std::unique_ptr<AviroWriter> owned(writer);
        return owned->Result(owned->output->Finish());
    });
}

}  // extern "C"
