// A byte buffer that grows on demand up to a maximum and is read, searched
// and cut at any offset. The held bytes always start at the beginning; an
// append that would pass the maximum drops everything held first. No lock:
// one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/xlib/x_object.h"

class xRingBuffer : public xObject {
public:
    // Allocates `initialSize` zeroed bytes.
    xRingBuffer(int32_t initialSize, int32_t maximumSize);
    ~xRingBuffer() override;

    int32_t GetLength() const { return length_; }
    int32_t GetCapacity() const { return capacity_; }
    const uint8_t* GetData() const { return data_.get(); }

    // Makes the capacity at least `n`, keeping the held bytes; false when
    // the allocation fails (nothing changes then).
    bool Reserve(int32_t n);
    // False for a negative count or one above the maximum (nothing changes)
    // and when growing fails.
    bool Append(const void* data, int32_t n);
    // Room for `n` more bytes, made as Append makes it; the address just
    // after the held bytes. CommitWrite(n) then makes the bytes count.
    // Null for n <= 0, n above the maximum or a failed growth.
    uint8_t* GetWritePointer(int32_t n);
    // False when `n` is negative or passes the capacity.
    bool CommitWrite(int32_t n);

    // Copies min(n, length - offset) bytes from `offset`; false for an
    // offset beyond the held bytes or a negative argument.
    bool Peek(void* destination, int32_t offset, int32_t n) const;
    // Peek, then removes the bytes copied.
    bool Extract(void* destination, int32_t offset, int32_t n);
    // Takes up to `n` bytes from the front; true while bytes remain.
    bool ReadFront(void* destination, int32_t n);
    // Cuts `n` bytes at `offset` (or everything from `offset` on when fewer
    // follow). An offset beyond the held bytes changes nothing; a negative
    // argument is refused with false.
    bool Remove(int32_t offset, int32_t n);

    // The first occurrence of the pattern at or after `offset` that lies
    // wholly within the held bytes; null when none.
    const uint8_t* Find(int32_t offset, const void* pattern, int32_t patternLength) const;
    bool FindAt(int32_t offset, const void* pattern, int32_t patternLength, int32_t& position) const;
    // -1 when none.
    int32_t IndexOf(int32_t offset, const void* pattern, int32_t patternLength) const;

    // The bytes at `offset` laid over `fallback` (fewer than the width when
    // fewer are held), converted from network order when asked.
    uint32_t PeekUInt32(int32_t offset, uint32_t fallback, bool networkOrder) const;
    uint16_t PeekUInt16(int32_t offset, uint16_t fallback, bool networkOrder) const;
    // PeekUInt32, removing the bytes read.
    uint32_t ExtractUInt32(int32_t offset, uint32_t fallback, bool networkOrder);

    // Unchecked in release builds.
    uint8_t ByteAt(int32_t index) const;

private:
    // Room for `n` more bytes, dropping the held ones when the maximum would
    // be passed.
    bool MakeRoom(int32_t n);

    int32_t maximumSize_;
    int32_t capacity_ = 0;
    int32_t length_ = 0;
    std::unique_ptr<uint8_t[]> data_;
};
