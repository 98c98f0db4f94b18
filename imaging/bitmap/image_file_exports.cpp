// The image-file exports: path prefixes, pattern paths, loads into new
// bitmaps, and the TGA/BMP/JPEG/GIF writers. No exception leaves them: any
// failure is 0 with the out record as each call states.
#include <cstring>
#include <optional>
#include <string>

#include "imaging/bitmap/file_image.h"
#include "imaging/bitmap/image_file.h"
#include "imaging/bitmap/path_protocol.h"
#include "imaging/bitmap/pixmora.h"
#include "imaging/bitmap/row_copy.h"
#include "imaging/bitmap/tga_codec.h"
#include "platform/core/call_guard.h"
#include "platform/core/folders.h"

namespace {

// The buffer the library's own callers give the path calls.
constexpr size_t kPathBuffer = 1024;

bool Present(const char* text) {
    return text != nullptr && *text != '\0';
}

// Leaves out untouched until the picture has been decoded; callers that promise a blank record on
// failure clear it themselves first.
int32_t LoadInto(const char* path, HCBITMAP* out, int bits) {
    if (!Present(path) || out == nullptr)
        return 0;
    const std::optional<pixmora::FileImage> image = pixmora::LoadImageFile(path, bits);
    if (!image)
        return 0;
    const int32_t bytesPerPixel = bits / 8;
    _bitmap_create(out, bits == 8 ? ALPH : IMGE, 0, 0, image->info.width, image->info.height, 0);
    // The decoded rows are packed while the bitmap has its own pitch, so the copy goes row by row.
    // For a width of 101 the source pitch is 101 bytes at 8 bits and 404 at 32.
    pixmora::CopyRows(out->pixels, out->pitch, image->bgra.data(), image->info.width * bytesPerPixel,
                      image->info.height);
    return out->pixels != nullptr ? 1 : 0;
}

// Clears the record before looking at the path, so a missing path, a failed expansion or a failed
// decode leaves it blank. The old contents are overwritten, not freed, so the caller must have
// released any bitmap held there.
int32_t LoadExpanded(const char* path, HCBITMAP* out, int bits) {
    if (out == nullptr)
        return 0;
    *out = HCBITMAP{};
    if (!Present(path))
        return 0;
    const std::optional<std::string> expanded = pixmora::ExpandPathPrefixWithin(path, kPathBuffer);
    return expanded ? LoadInto(expanded->c_str(), out, bits) : 0;
}

int32_t LoadPattern(const char* set, const char* file, HCBITMAP* out, int bits) {
    if (out == nullptr)
        return 0;
    *out = HCBITMAP{};
    char buffer[kPathBuffer];
    // A 0 here also covers a pattern that was not found, even though the buffer may then hold the
    // built path; that path is not loaded.
    if (!Present(set) || !Present(file) || patFNameProtocol(set, file, buffer, kPathBuffer) == 0)
        return 0;
    return LoadInto(buffer, out, bits);
}

} // namespace

extern "C" {

// Returns 1 in every case; a failure shows only as an empty out. No size is passed, so out must
// have room for the expanded text and its terminator. A null in is expanded as an empty string.
int32_t FNameProtocol(const char* in, char* out) {
    if (out == nullptr)
        return 1;
    core::GuardedCall(
        [&] {
            const std::string expanded = pixmora::ExpandPathPrefix(in != nullptr ? in : "");
            std::memcpy(out, expanded.c_str(), expanded.size() + 1);
        },
        [out] { *out = '\0'; });
    return 1;
}

int32_t patFNameProtocol(const char* set, const char* file, char* out, int32_t size) {
    if (!Present(set) || !Present(file) || out == nullptr || size < 1)
        return 0;
    return core::GuardedCall(0, [&] {
        const pixmora::PatternPath pattern = pixmora::ResolvePatternPath(set, file);
        // These cases leave out as it was. The built path is held to kPathBuffer whatever size the
        // caller gave.
        if (pattern.result == pixmora::PatternPathResult::Refused || pattern.built.size() >= kPathBuffer)
            return 0;
        // Strictly less leaves room for the terminator: a size of 10 takes at most 9 characters.
        const auto fits = [size](const std::string& text) { return text.size() < static_cast<size_t>(size); };
        if (pattern.result == pixmora::PatternPathResult::Found && fits(pattern.path)) {
            std::memcpy(out, pattern.path.c_str(), pattern.path.size() + 1);
            return 1;
        }
        // Otherwise the built path, when it fits, and 0.
        if (fits(pattern.built))
            std::memcpy(out, pattern.built.c_str(), pattern.built.size() + 1);
        return 0;
    });
}

// Takes the path without prefix expansion, and a failure before the bitmap is created leaves out
// unchanged. LoadBitmap8 expands the prefix and blanks the record first.
int32_t _LoadBitmap8(const char* path, HCBITMAP* out) {
    return core::GuardedCall(0, [&] { return LoadInto(path, out, 8); });
}

int32_t _LoadBitmap32(const char* path, HCBITMAP* out) {
    return core::GuardedCall(0, [&] { return LoadInto(path, out, 32); });
}

int32_t LoadBitmap8(const char* path, HCBITMAP* out) {
    return core::GuardedCall(0, [&] { return LoadExpanded(path, out, 8); });
}

int32_t LoadBitmap32(const char* path, HCBITMAP* out) {
    return core::GuardedCall(0, [&] { return LoadExpanded(path, out, 32); });
}

int32_t patLoadBitmap8(const char* set, const char* file, HCBITMAP* out) {
    return core::GuardedCall(0, [&] { return LoadPattern(set, file, out, 8); });
}

int32_t patLoadBitmap32(const char* set, const char* file, HCBITMAP* out) {
    return core::GuardedCall(0, [&] { return LoadPattern(set, file, out, 32); });
}

void WriteTga8(const char* path, const uint8_t* pixels, int32_t width, int32_t height) {
    // Its 16-bit size fields must agree with the pixels that follow.
    if (!Present(path) || pixels == nullptr || width < 1 || height < 1 || width > 65535 || height > 65535)
        return;
    // WriteFileBeside uses its path as given, so the path is normalised here; SaveImageFile does
    // that for itself. With no return value, a failed write goes unreported.
    core::GuardedCall(
        [&] { pixmora::WriteFileBeside(core::NormalizePath(path), pixmora::EncodeTga8(pixels, width, height)); });
}

// The extension decides the file type, not the name of this call: a path ending in .jpg gets a
// JPEG and an unsupported extension gives 0. SaveImageFile checks the pixels and the size.
int32_t WriteTga32(const char* path, const uint8_t* pixels, int32_t width, int32_t height) {
    if (!Present(path))
        return 0;
    return core::GuardedCall(0, [&] { return pixmora::SaveImageFile(path, pixels, width, height); });
}

} // extern "C"
