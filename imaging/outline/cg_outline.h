// The outline builder: writes an outline stream into blocks from the
// caller's allocation function, growing by 4096 bytes at a time. Every member
// is inline, so the library and any consumer that fills a builder for
// xCGOutline_Font share one implementation. Used by one thread at a time.
//
// The allocation function is expected never to return null; when it does,
// the builder gives up its buffer (released through the release function)
// and writes nothing more: Terminate and Finish then give null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imaging/outline/outline_reader.h"
#include "imaging/outline/outline_stream.h"

typedef void* (*OutlineAllocFn)(uint32_t size);
typedef void (*OutlineFreeFn)(void* block);

struct CGOutline {
    static constexpr int32_t kGrowth = 4096;

    OutlineAllocFn allocFn;
    OutlineFreeFn freeFn;
    uint8_t* buffer;
    int32_t capacity;
    uint8_t* writePos;
    float originX;
    float originY;

    void Init(OutlineAllocFn alloc, OutlineFreeFn release) {
        allocFn = alloc;
        freeFn = release;
        buffer = nullptr;
        capacity = 0;
        writePos = nullptr;
        originX = 0;
        originY = 0;
        buffer = static_cast<uint8_t*>(allocFn(kGrowth));
        if (buffer == nullptr) return;
        capacity = kGrowth;
        Reset();
    }

    bool Reserve(int32_t n) {
        if (buffer == nullptr) return false;
        const ptrdiff_t used = writePos - buffer;
        if (used + n <= capacity) return true;
        uint8_t* block = capacity <= INT32_MAX - kGrowth
                             ? static_cast<uint8_t*>(allocFn(static_cast<uint32_t>(capacity + kGrowth)))
                             : nullptr;
        if (block == nullptr) {
            Release();
            return false;
        }
        std::memcpy(block, buffer, static_cast<size_t>(capacity));
        uint8_t* old = buffer;
        buffer = block;
        writePos = block + used;
        capacity += kGrowth;
        freeFn(old);
        return true;
    }

    void MoveTo(float x, float y) {
        if (buffer != nullptr && writePos - buffer <= static_cast<ptrdiff_t>(glyphar::kFirstPointOffset)) {
            if (!Reserve(8)) return;
            PutPoint(x, y);
            return;
        }
        const float p[] = {x, y};
        Record(OUTLINE_MOVE, p, 1);
    }
    void LineTo(float x, float y) {
        const float p[] = {x, y};
        Record(OUTLINE_LINE, p, 1);
    }
    void QuadTo(float cx, float cy, float x, float y) {
        const float p[] = {cx, cy, x, y};
        Record(OUTLINE_QUAD, p, 2);
    }
    void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
        const float p[] = {c1x, c1y, c2x, c2y, x, y};
        Record(OUTLINE_CUBIC, p, 3);
    }

    // Ends the stream so far without moving writePos: the stream is readable
    // while building goes on.
    void* Terminate() {
        if (!Reserve(4)) return nullptr;
        glyphar::StoreWord(writePos, OUTLINE_END);
        return buffer;
    }

    void Reset() {
        if (buffer == nullptr) return;
        glyphar::StoreWord(buffer, OUTLINE_BEGIN);
        glyphar::StoreWord(buffer + glyphar::kHeaderLengthOffset, 0);
        const float box[] = {-1, -1, 1, 1};
        std::memcpy(buffer + glyphar::kHeaderBoxOffset, box, sizeof box);
        writePos = buffer + glyphar::kFirstPointOffset;
    }

    // Hands the finished stream over, or releases it and gives null when it
    // holds no point. The builder holds no buffer afterwards.
    void* Finish() {
        if (!Reserve(4)) return nullptr;
        glyphar::StoreWord(writePos, OUTLINE_END);
        writePos += 4;
        const size_t written = static_cast<size_t>(writePos - buffer);
        if (written <= glyphar::kFirstPointOffset + 4) {
            Release();
            return nullptr;
        }
        const OutlineBox box = glyphar::ControlBox(glyphar::OutlineReader(buffer, written));
        glyphar::StoreWord(buffer, OUTLINE_BEGIN);
        glyphar::StoreWord(buffer + glyphar::kHeaderLengthOffset, static_cast<uint32_t>(written));
        std::memcpy(buffer + glyphar::kHeaderBoxOffset, &box, sizeof box);
        void* stream = buffer;
        buffer = nullptr;
        capacity = 0;
        writePos = nullptr;
        return stream;
    }

    void Release() {
        uint8_t* old = buffer;
        buffer = nullptr;
        capacity = 0;
        writePos = nullptr;
        if (old != nullptr) freeFn(old);
    }

private:
    void PutPoint(float x, float y) {
        glyphar::StoreFloat(writePos, x + originX);
        glyphar::StoreFloat(writePos + 4, y + originY);
        writePos += 8;
    }
    void Record(uint32_t tag, const float* xy, int points) {
        if (!Reserve(4 + 8 * points)) return;
        glyphar::StoreWord(writePos, tag);
        writePos += 4;
        for (int i = 0; i < points; ++i) PutPoint(xy[2 * i], xy[2 * i + 1]);
    }
};

static_assert(offsetof(CGOutline, allocFn) == 0);
static_assert(offsetof(CGOutline, freeFn) == 8);
static_assert(offsetof(CGOutline, buffer) == 16);
static_assert(offsetof(CGOutline, capacity) == 24);
static_assert(offsetof(CGOutline, writePos) == 32);
static_assert(offsetof(CGOutline, originX) == 40);
static_assert(offsetof(CGOutline, originY) == 44);
static_assert(sizeof(CGOutline) == 48);
