/*
 * Queues bytes in one linear block: the data fill the first length_ bytes, free space follows up
 * to capacity_, and a removal slides the rest forward instead of wrapping round. A producer calls
 * Append, or takes GetWritePointer, fills the space and calls CommitWrite; both ways go through
 * MakeRoom, which may discard everything held to admit new bytes. Pointers from GetWritePointer
 * and Find hold only until the buffer next grows or loses bytes.
 */
#include "foundation/xlib/x_ring_buffer.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

xRingBuffer::xRingBuffer(int32_t initialSize, int32_t maximumSize)
    : maximumSize_(maximumSize) {
    const int32_t size = std::max(initialSize, 0);
    data_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]());
    // If the allocation fails the capacity stays 0, and a later write tries again through Reserve.
    if (data_) capacity_ = size;
}

xRingBuffer::~xRingBuffer() = default;

bool xRingBuffer::Reserve(int32_t n) {
    if (n < capacity_) return true;
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[static_cast<size_t>(n)]);
    if (!grown) return false;
    // The old block is replaced only after this copy, so a failed allocation above loses nothing.
    if (length_ != 0) memcpy(grown.get(), data_.get(), static_cast<size_t>(length_));
    data_ = std::move(grown);
    capacity_ = n;
    return true;
}

bool xRingBuffer::MakeRoom(int32_t n) {
    if (n < 0 || n > maximumSize_) return false;
    // Two 32-bit lengths can add up to more than an int32_t holds.
    const int64_t need = static_cast<int64_t>(length_) + n;
    if (need <= capacity_) return true;
    // With a maximum of 100 and 80 bytes held, 30 more need 110: the block grows to 100 and the 80
    // are dropped. With 50 held, 20 more just grow it to 70.
    const bool drop = need > maximumSize_;
    if (!Reserve(drop ? maximumSize_ : static_cast<int32_t>(need))) return false;
    // Comes after Reserve so that a failed allocation keeps the old data.
    if (drop) length_ = 0;
    return true;
}

bool xRingBuffer::Append(const void* data, int32_t n) {
    if (data == nullptr || n == 0) return true;
    if (!MakeRoom(n)) return false;
    memcpy(data_.get() + length_, data, static_cast<size_t>(n));
    length_ += n;
    return true;
}

uint8_t* xRingBuffer::GetWritePointer(int32_t n) {
    if (n <= 0 || !MakeRoom(n)) return nullptr;
    // length_ is unchanged, so the bytes do not count until CommitWrite.
    return data_.get() + length_;
}

bool xRingBuffer::CommitWrite(int32_t n) {
    if (n < 0 || n > capacity_ - length_) return false;
    length_ += n;
    return true;
}

bool xRingBuffer::Peek(void* destination, int32_t offset, int32_t n) const {
    if (offset < 0 || n < 0 || offset > length_) return false;
    // A request past the end is cut and still succeeds: offset 6 and n 10 on 8 bytes copy 2.
    const int32_t count = std::min(n, length_ - offset);
    if (count == 0) return true;
    if (destination == nullptr) return false;
    memcpy(destination, data_.get() + offset, static_cast<size_t>(count));
    return true;
}

bool xRingBuffer::Extract(void* destination, int32_t offset, int32_t n) {
    if (!Peek(destination, offset, n)) return false;
    return Remove(offset, std::min(n, length_ - offset));
}

bool xRingBuffer::ReadFront(void* destination, int32_t n) {
    Extract(destination, 0, n);
    // Tells whether bytes remain, not whether any were read.
    return length_ > 0;
}

bool xRingBuffer::Remove(int32_t offset, int32_t n) {
    if (offset < 0 || n < 0) return false;
    if (offset > length_) return true;
    // Comparing with the remainder avoids the sum offset + n, which could overflow.
    if (n < length_ - offset) {
        // Removing 3 bytes at offset 2 from 10 moves 5 bytes from index 5 to 2. The ranges may
        // overlap, hence memmove.
        memmove(data_.get() + offset, data_.get() + offset + n,
                static_cast<size_t>(length_ - offset - n));
        length_ -= n;
    } else {
        length_ = offset;
    }
    return true;
}

const uint8_t* xRingBuffer::Find(int32_t offset, const void* pattern, int32_t patternLength) const {
    if (pattern == nullptr || patternLength <= 0 || offset < 0 || offset >= length_) return nullptr;
    const uint8_t* begin = data_.get() + offset;
    const uint8_t* end = data_.get() + length_;
    const auto* wanted = static_cast<const uint8_t*>(pattern);
    const uint8_t* hit = std::search(begin, end, wanted, wanted + patternLength);
    return hit == end ? nullptr : hit;
}

bool xRingBuffer::FindAt(int32_t offset, const void* pattern, int32_t patternLength,
                         int32_t& position) const {
    const uint8_t* hit = Find(offset, pattern, patternLength);
    if (hit == nullptr) return false;
    // Counted from the start of the buffer, not from `offset`.
    position = static_cast<int32_t>(hit - data_.get());
    return true;
}

int32_t xRingBuffer::IndexOf(int32_t offset, const void* pattern, int32_t patternLength) const {
    int32_t position = -1;
    return FindAt(offset, pattern, patternLength, position) ? position : -1;
}

uint32_t xRingBuffer::PeekUInt32(int32_t offset, uint32_t fallback, bool networkOrder) const {
    uint32_t value = fallback;
    // Copying into a local lets the value lie at an unaligned offset.
    Peek(&value, offset, 4);
    return networkOrder ? ntohl(value) : value;
}

uint16_t xRingBuffer::PeekUInt16(int32_t offset, uint16_t fallback, bool networkOrder) const {
    uint16_t value = fallback;
    Peek(&value, offset, 2);
    return networkOrder ? ntohs(value) : value;
}

uint32_t xRingBuffer::ExtractUInt32(int32_t offset, uint32_t fallback, bool networkOrder) {
    uint32_t value = fallback;
    Extract(&value, offset, 4);
    return networkOrder ? ntohl(value) : value;
}

uint8_t xRingBuffer::ByteAt(int32_t index) const {
    // Checked only in builds with assertions; otherwise the caller must keep the index in range.
    assert(index >= 0 && index < length_);
    return data_[static_cast<size_t>(index)];
}
