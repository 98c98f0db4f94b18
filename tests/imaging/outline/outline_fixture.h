// Test helpers for the outline library: counted callbacks that can fail or
// throw on a chosen call, outlines written from record tables, streams read
// back as record tables, masks that free themselves, and a supersampled
// winding-rule oracle.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "imaging/outline/glyphar.h"

namespace outlinetest {

// The default font's file, also the reference font of the tests.
inline constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The callbacks' ledger: counts and live blocks since Reset.
struct Ledger {
    static void Reset();
    static int Allocs();
    static int Frees();
    static int Live();
    // The n-th allocation from now (1-based) returns null / throws.
    static void FailAt(int n);
    static void ThrowAt(int n);
};

struct CallbackError : std::runtime_error {
    CallbackError() : std::runtime_error("callback") {}
};

void* CountedAlloc(uint32_t size);
void CountedFree(void* block);

// One record as a table row: tag and its coordinates. The first point of a
// stream reads back as a row with tag OUTLINE_BEGIN.
struct Rec {
    uint32_t tag;
    std::vector<float> xy;
    bool operator==(const Rec&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rec& rec);

struct FreeStream {
    void operator()(void* block) const { std::free(block); }
};
using Stream = std::unique_ptr<void, FreeStream>;

void* MallocBlock(uint32_t size);
void FreeBlock(void* block);

// A finished stream (from malloc) of a start point and further records.
Stream MakeOutline(float x, float y, const std::vector<Rec>& records);
std::vector<Rec> RecordsOf(const void* stream);
// Releases a stream from the counted callbacks.
void ReleaseCounted(void* stream);

struct FreeMask {
    void operator()(HCBITMAP* mask) const;
};
using Mask = std::unique_ptr<HCBITMAP, FreeMask>;
// The mask of rule 0 or 1, or null when the export gives 0.
Mask Rasterise(const void* outline, int rule);

// Coverage 0..255 of every pixel of the mask's area by 16 x 16 samples
// under the rule, curves flattened finely.
std::vector<int> OracleCoverage(const void* outline, int rule, const HCBITMAP& area);
// Sum of every sample of the mask.
double CoverageSum(const HCBITMAP& mask);

}  // namespace outlinetest
