// libjpeg's default error handling prints and ends the process on bad data.
// This manager prints nothing: errors jump back to the caller of
// RunJpegGuarded, warnings (corrupt or truncated data) are only counted, and
// a stream with more scans than any encoder writes is refused. Shared by every
// user of libjpeg in the imaging libraries.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace imvex {

struct SilentJpegErrors {
    jpeg_error_mgr manager;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
};

// A progressive stream may have scans without end; each costs a pass over the
// whole image, so a cap keeps a hostile stream from running for ever.
inline constexpr int kMaxJpegScans = 500;

inline void SilentJpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<SilentJpegErrors*>(info->err)->jump, 1);
}

inline void SilentJpegMessage(j_common_ptr info, int level) {
    if (level < 0) ++info->err->num_warnings;
}

inline void SilentJpegOutput(j_common_ptr) {}

inline void SilentJpegScanLimit(j_common_ptr info) {
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
        SilentJpegErrorExit(info);
}

// Attach before jpeg_create_compress/decompress: info.err = UseSilentErrors(e).
inline jpeg_error_mgr* UseSilentErrors(SilentJpegErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = SilentJpegErrorExit;
    errors.manager.emit_message = SilentJpegMessage;
    errors.manager.output_message = SilentJpegOutput;
    errors.progress = {};
    errors.progress.progress_monitor = SilentJpegScanLimit;
    return &errors.manager;
}

// For decompression: the scan cap. Call after jpeg_create_decompress.
inline void UseScanLimit(j_decompress_ptr info, SilentJpegErrors& errors) { info->progress = &errors.progress; }

// Runs `body` (libjpeg calls) and gives false when libjpeg reported an error
// inside it; the caller then aborts or destroys the libjpeg object. The jump
// skips body's frame: it must hold only trivially destructible objects.
template <typename Body>
bool RunJpegGuarded(SilentJpegErrors& errors, Body&& body) {
    if (setjmp(errors.jump) != 0) return false;
    body();
    return true;
}

}  // namespace imvex
