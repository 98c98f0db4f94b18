/*
 * Turns image files into pixel buffers and back. LoadImageFile reads a file whole and hands the
 * bytes to DecodeImageFile, which picks a decoder from the leading bytes and then settles the
 * pixel form: B, G, R, A with the alpha rule for 32 bits, or one luma byte per pixel for 8.
 * SaveImageFile goes the other way: it encodes entirely in memory, so nothing touches the disk
 * until the encoding has succeeded, and WriteFileBeside then puts the bytes in place.
 */
#include "imaging/bitmap/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/bitmap/bmp_codec.h"
#include "imaging/bitmap/gif_codec.h"
#include "imaging/bitmap/jpeg_file_codec.h"
#include "imaging/bitmap/png_reader.h"
#include "imaging/bitmap/tga_codec.h"
#include "imaging/bitmap/tiff_reader.h"
#include "platform/core/atomic_file.h"
#include "platform/core/fd_io.h"
#include "platform/core/folders.h"
#include "platform/core/regular_file.h"

namespace pixmora {
namespace {

// The length is passed in because the TIFF signatures contain a zero byte, where a string length
// would stop short.
bool StartsWith(std::span<const uint8_t> file, const char* signature, size_t length) {
    return file.size() >= length && std::memcmp(file.data(), signature, length) == 0;
}

std::optional<FileImage> DecodeBySignature(std::span<const uint8_t> file) {
    if (StartsWith(file, "\x89PNG\r\n\x1a\n", 8))
        return DecodePng(file);
    if (StartsWith(file, "\xFF\xD8\xFF", 3))
        return DecodeJpeg(file);
    if (StartsWith(file, "GIF87a", 6) || StartsWith(file, "GIF89a", 6))
        return DecodeGif(file);
    if (StartsWith(file, "BM", 2))
        return DecodeBmp(file);
    if (StartsWith(file, "II*\0", 4) || StartsWith(file, "MM\0*", 4))
        return DecodeTiff(file);
    // TGA has no signature at its start, so it is tried only after the formats that do have one.
    if (LooksLikeTga(file))
        return DecodeTga(file);
    return std::nullopt;
}

// A file with an alpha channel keeps it unless it is 0 everywhere: ten
// spread probes first, then every pixel.
bool AlphaAnywhere(const FileImage& image) {
    const int64_t w = image.info.width, h = image.info.height;
    int64_t x = 19, y = 43;
    for (int probe = 0; probe < 10; ++probe) {
        // With a 100 × 100 picture the first probe is x = (19 × 91 + 59) % 100 = 88 and y = (43 ×
        // 97 + 31) % 100 = 2. Both sides must be non-zero for the remainders. The probes only
        // shorten the common case; a false result needs the full scan below.
        x = (x * 91 + 59) % w;
        y = (y * 97 + 31) % h;
        if (image.bgra[static_cast<size_t>((y * w + x) * 4 + 3)] != 0)
            return true;
    }
    for (size_t i = 3; i < image.bgra.size(); i += 4)
        if (image.bgra[i] != 0)
            return true;
    return false;
}

void ApplyAlphaRule(FileImage& image) {
    if (image.info.hasAlpha && AlphaAnywhere(image))
        return;
    for (size_t i = 3; i < image.bgra.size(); i += 4)
        image.bgra[i] = 255;
}

// libjpeg's BT.601 weights in 16-bit fixed point, rounded.
void ToLuma(FileImage& image) {
    const size_t count = image.bgra.size() / 4;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = image.bgra.data() + 4 * i;
        // The weights add up to 65536, so white stays 255. Pixel i is written to byte i but read
        // from byte 4 × i, so working in place never overwrites a pixel that is still to be read.
        image.bgra[i] = static_cast<uint8_t>((19595u * p[2] + 38470u * p[1] + 7471u * p[0] + 32768u) >> 16);
    }
    image.bgra.resize(count);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    uint64_t size = 0;
    const int fd = core::OpenRegularFile(path.c_str(), &size);
    if (fd < 0)
        return false;
    // The size is tested before the buffer grows, and a failed allocation is caught here so that
    // the descriptor still gets closed. A short read counts as failure.
    bool ok = size <= static_cast<uint64_t>(kMaxImageFileBytes);
    if (ok) {
        try {
            bytes.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    ok = ok && core::ReadExactly(fd, bytes.data(), bytes.size()).bytes == bytes.size();
    ::close(fd);
    return ok;
}

bool EndsWithNoCase(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // A name that is nothing but the suffix is refused. Only the text is folded to lower case, so
    // the suffix must be given in lower case.
    if (text.size() <= n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[text.size() - n + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<FileImage> DecodeImageFile(std::span<const uint8_t> file, int bits) {
    if (bits != 8 && bits != 32)
        return std::nullopt;
    std::optional<FileImage> image = DecodeBySignature(file);
    if (!image)
        return std::nullopt;
    if (bits == 32)
        ApplyAlphaRule(*image);
    else
        ToLuma(*image);
    return image;
}

std::optional<FileImage> LoadImageFile(const std::string& path, int bits) {
    std::vector<uint8_t> bytes;
    if (path.empty() || !ReadWholeFile(core::NormalizePath(path), bytes))
        return std::nullopt;
    return DecodeImageFile(bytes, bits);
}

bool WriteFileBeside(const std::string& path, const std::string& bytes) {
    std::string temporary;
    const int fd = core::CreateTemporaryBeside(path, temporary);
    if (fd < 0)
        return false;
    bool ok = core::WriteAll(fd, bytes);
    // close comes first in the expression so that it runs even after a failed write; its own error
    // also stops the rename.
    ok = ::close(fd) == 0 && ok;
    // Renaming within one directory replaces the old file in a single step, so a reader sees
    // either the old contents or the complete new ones.
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

int32_t SaveImageFile(const std::string& path, const uint8_t* bgra, int32_t width, int32_t height) {
    // Every format's 16-bit size fields hold the size.
    if (bgra == nullptr || width < 1 || height < 1 || width > 65535 || height > 65535)
        return 0;
    const std::string local = core::NormalizePath(path);
    std::string bytes;
    try {
        if (EndsWithNoCase(local, ".tga")) {
            bytes = EncodeTga32(bgra, width, height);
        } else if (EndsWithNoCase(local, ".bmp")) {
            bytes = EncodeBmp32(bgra, width, height);
        } else if (EndsWithNoCase(local, ".jpg")) {
            bytes = EncodeJpeg(bgra, width, height);
        } else if (EndsWithNoCase(local, ".gif")) {
            bytes = EncodeGif(bgra, width, height);
        } else {
            return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The encoders' empty string means failure, so it must not replace an existing file.
    return !bytes.empty() && WriteFileBeside(local, bytes) ? 1 : 0;
}

} // namespace pixmora
