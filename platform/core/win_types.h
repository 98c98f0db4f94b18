// Fixed-size value types and constants with the Windows names and layouts
// that records, settings and callers of the system expect.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using COLORREF = uint32_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr int MAX_PATH = 260;
// The largest DWORD, so a finite time-out can be at most 0xFFFFFFFE milliseconds.
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// The day of the week stands between month and day, so a positional initialiser must give it
// third.
struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

// A count of 100-nanosecond intervals since 1601-01-01 00:00:00.
struct FILETIME {
    uint64_t ticks;
};

// right and bottom lie one past the last pixel, so the width is right - left.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
    // Red takes the low byte: RGB(0x12, 0x34, 0x56) gives 0x00563412. The masks keep a channel
    // above 255 from spilling into the next one; 256 becomes 0.
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// These checks stop the build when a type or field changes size, before records with a fixed
// layout can be misread.
static_assert(sizeof(BOOL) == 4 && sizeof(BYTE) == 1 && sizeof(WORD) == 2);
static_assert(sizeof(DWORD) == 4 && sizeof(UINT) == 4 && sizeof(LONG) == 4);
static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(offsetof(SYSTEMTIME, wMilliseconds) == 14);
static_assert(sizeof(FILETIME) == 8);
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(SIZE) == 8);
static_assert(sizeof(COLORREF) == 4);
static_assert(sizeof(wchar_t) == 4, "wide text is 32-bit here");
