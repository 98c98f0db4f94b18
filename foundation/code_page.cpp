/*
 * Converts C texts by pairing a decoder or encoder for one code page with one of two shapes:
 * ConvertAlloc measures, allocates and converts, while ConvertInto fills the caller's buffer.
 * UTF-8 and ANSI are never converted directly; those calls decode to a temporary wide text and
 * encode that. The public converters only choose the pairing, so their failure rules live in the
 * helpers. HasUtf8Bom stands apart and compares the first bytes of a file.
 */
#include "foundation/code_page.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/codec.h"
#include "platform/core/regular_file.h"

namespace {

constexpr unsigned char kUtf8Bom[] = {0xEF, 0xBB, 0xBF};

// The conversion calls, reading the source up to and including its
// terminator. A capacity of 0 only measures.
template <UINT kCodePage>
int Decode(const char* source, wchar_t* destination, int capacity) {
    return MultiByteToWideChar(kCodePage, 0, source, -1, destination, capacity);
}

// As with Decode, the code page is a template argument, so each instance has the same three
// parameters and can be handed to the shapes below as a plain callable.
template <UINT kCodePage>
int Encode(const wchar_t* source, char* destination, int capacity) {
    // The two nulls name no replacement character and ask for no report of whether one was used.
    return WideCharToMultiByte(kCodePage, 0, source, -1, destination, capacity, nullptr, nullptr);
}

template <typename Source, typename Unit, typename Convert>
int ConvertAlloc(const Source* source, Unit** out, Convert convert) {
    if (!source || !out) return 0;
    // The measured size includes the terminator, so "abc" needs 4 units.
    const int needed = convert(source, nullptr, 0);
    if (needed <= 0) return 0;
    auto* buffer = new Unit[needed];
    const int written = convert(source, buffer, needed);
    // Sets the last unit outright, so the buffer ends in a terminator whatever the second call
    // wrote: with 4 units, index 3 becomes 0.
    buffer[needed - 1] = 0;
    *out = buffer;
    return written;
}

template <typename Source, typename Unit, typename Convert>
int ConvertInto(const Source* source, Unit* destination, int capacity, Convert convert) {
    if (!destination) return 0;
    // A capacity of 0 would make the call measure instead of convert.
    const int written = source && capacity > 0 ? convert(source, destination, capacity) : 0;
    // A text that does not fit may have left a part of itself behind, which this replaces with "".
    // With "abc" and a capacity of 3 the caller gets 0 and an empty text. At a capacity of 0 or
    // less nothing is written.
    if (written <= 0 && capacity >= 1) destination[0] = 0;
    return written;
}

// Through a wide intermediate as long as the text needs; a source that does
// not convert leaves no intermediate, which the second step refuses.
template <typename ToWide, typename FromWide>
int ConvertThroughWide(const char* source, char* destination, int capacity, ToWide toWide,
                       FromWide fromWide) {
    // Starts as null because ConvertAlloc does not touch it when the source is null or cannot be
    // measured.
    wchar_t* wide = nullptr;
    ConvertAlloc(source, &wide, toWide);
    const std::unique_ptr<wchar_t[]> intermediate(wide);
    return ConvertInto(intermediate.get(), destination, capacity, fromWide);
}

template <typename ToWide, typename FromWide>
int ConvertAllocThroughWide(const char* source, char** out, ToWide toWide, FromWide fromWide) {
    // Tested before the first step, so no intermediate is built for a result that has nowhere to
    // go. The intermediate is freed on return, and only the second buffer passes to the caller.
    if (!out) return 0;
    wchar_t* wide = nullptr;
    ConvertAlloc(source, &wide, toWide);
    const std::unique_ptr<wchar_t[]> intermediate(wide);
    return ConvertAlloc(intermediate.get(), out, fromWide);
}

}  // namespace

int Utf8ToWideAlloc(const char* source, wchar_t** out) {
    return ConvertAlloc(source, out, Decode<CP_UTF8>);
}

int AnsiToWideAlloc(const char* source, wchar_t** out) {
    return ConvertAlloc(source, out, Decode<CP_ACP>);
}

int WideToAnsiAlloc(const wchar_t* source, char** out) {
    return ConvertAlloc(source, out, Encode<CP_ACP>);
}

int WideToUtf8Alloc(const wchar_t* source, char** out) {
    return ConvertAlloc(source, out, Encode<CP_UTF8>);
}

int Utf8ToAnsiAlloc(const char* source, char** out) {
    return ConvertAllocThroughWide(source, out, Decode<CP_UTF8>, Encode<CP_ACP>);
}

int AnsiToUtf8Alloc(const char* source, char** out) {
    return ConvertAllocThroughWide(source, out, Decode<CP_ACP>, Encode<CP_UTF8>);
}

int Utf8ToWideBuf(const char* source, wchar_t* destination, int capacity) {
    return ConvertInto(source, destination, capacity, Decode<CP_UTF8>);
}

int AnsiToWideBuf(const char* source, wchar_t* destination, int capacity) {
    return ConvertInto(source, destination, capacity, Decode<CP_ACP>);
}

int WideToAnsiBuf(const wchar_t* source, char* destination, int capacity) {
    return ConvertInto(source, destination, capacity, Encode<CP_ACP>);
}

int WideToUtf8Buf(const wchar_t* source, char* destination, int capacity) {
    return ConvertInto(source, destination, capacity, Encode<CP_UTF8>);
}

int Utf8ToAnsiBuf(const char* source, char* destination, int capacity) {
    return ConvertThroughWide(source, destination, capacity, Decode<CP_UTF8>, Encode<CP_ACP>);
}

int AnsiToUtf8Buf(const char* source, char* destination, int capacity) {
    return ConvertThroughWide(source, destination, capacity, Decode<CP_ACP>, Encode<CP_UTF8>);
}

bool HasUtf8Bom(const char* path) {
    if (!path) return false;
    const int fd = core::OpenRegularFile(path);
    if (fd < 0) return false;
    unsigned char start[sizeof kUtf8Bom];
    const ssize_t got = pread(fd, start, sizeof start, 0);
    close(fd);
    // The length is compared first because a short read leaves the rest of the array unset. The
    // cast keeps the comparison signed, so a failed read of -1 simply does not match.
    return got == static_cast<ssize_t>(sizeof start) && std::memcmp(start, kUtf8Bom, sizeof start) == 0;
}
