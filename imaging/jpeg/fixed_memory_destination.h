// A libjpeg destination over a fixed block of memory: a stream that does not
// fit ends the compression with an error (through the object's error manager)
// instead of growing the block or writing past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace imvex {

class FixedMemoryDestination {
public:
    // Makes this the destination of `info`; the next compression starts at
    // `buffer` and may use `capacity` bytes.
    void Attach(j_compress_ptr info, uint8_t* buffer, size_t capacity);

    // Bytes written by the finished compression.
    size_t Written() const { return written_; }

private:
    static void Init(j_compress_ptr info);
    static boolean Full(j_compress_ptr info);
    static void Term(j_compress_ptr info);

    jpeg_destination_mgr manager_{};  // first, so that info->dest leads back here
    uint8_t* buffer_ = nullptr;
    size_t capacity_ = 0;
    size_t written_ = 0;
};

}  // namespace imvex
