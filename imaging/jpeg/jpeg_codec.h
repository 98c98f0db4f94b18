// One JPEG codec of the library's interface: a libjpeg compress and decompress
// object kept for life (a body decodes with the tables its head loaded), a
// 4 MiB work buffer that receives every encoded stream, and, when made
// `locked`, a mutex held for each whole call. Without it, one thread at a time.
// Every call reports failure by false and never prints.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/jpeg/fixed_memory_destination.h"
#include "imaging/jpeg/jpeg_silent_errors.h"
#include "imaging/jpeg/jpeg_stream_form.h"

struct JpegCodec {
public:
    enum class Encoding { Head, Body, Whole, Bgrx };
    enum class Decoding { Body, Whole, Bgrx };

    static constexpr size_t kWorkSize = 4194304;

    // Null when the pool has no free place or memory runs out.
    static std::unique_ptr<JpegCodec> Create(int32_t bits, bool locked);
    ~JpegCodec();
    JpegCodec(const JpegCodec&) = delete;
    JpegCodec& operator=(const JpegCodec&) = delete;

    // On success `jpeg` points into the work buffer, valid until the next
    // encoding. A head ignores the pixels and uses quality 100.
    bool Encode(Encoding kind, const imvex::ConstPlane& pixels, int32_t quality, uint8_t*& jpeg, int32_t& size);
    bool DecodeHead(const uint8_t* jpeg, size_t size, int32_t& width, int32_t& height);
    bool Decode(Decoding kind, const uint8_t* jpeg, size_t size, const imvex::Plane& pixels);

    uint8_t* WorkBuffer() { return work_.get(); }

    // Waits for a call running on another thread to end.
    void WaitIdle();

private:
    JpegCodec(int32_t bits, bool locked);
    std::unique_lock<std::mutex> Hold();
    bool FormFor(bool bgrx, imvex::StreamForm& form) const;
    bool EncodeHeadLocked(imvex::StreamForm form, int32_t width, int32_t height, uint8_t*& jpeg, int32_t& size);

    int32_t bits_;
    bool locked_;
    bool placed_ = false;
    bool created_ = false;
    std::mutex mutex_;
    std::unique_ptr<uint8_t[]> work_;
    std::vector<uint8_t> scratch_;
    imvex::SilentJpegErrors compressErrors_{};
    imvex::SilentJpegErrors decompressErrors_{};
    jpeg_compress_struct compress_{};
    jpeg_decompress_struct decompress_{};
    imvex::FixedMemoryDestination destination_;
};
