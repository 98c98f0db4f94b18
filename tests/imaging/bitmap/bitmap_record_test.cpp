/*
 * Checks how bitmap records are sized, created, copied and freed, together with the heap that
 * supplies their pixel blocks. Pixel size and pitch are settled first, as the later tests rely on
 * rows of whole 64-byte steps. Records are filled with a marker beforehand, so that a field left
 * unwritten, or one written by mistake, shows up. Blocks made here are released by hand through
 * the library, and one test makes an allocation fail on purpose.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "imaging/bitmap/bitmap_heap.h"
#include "imaging/bitmap/pixmora.h"

namespace {

TEST(BitmapRecord, PitchAndPixelSizeFollowTheFormatRules) {
    struct Case {
        int32_t width;
        uint32_t format;
        int32_t bits;
        int32_t pixel;
        int32_t pitch;
    };
    // The pitch is width times pixel size, rounded up to a multiple of 64: 17 IMGE pixels take 68
    // bytes and get 128, and 100 pixels of 8 bytes take 800 and get 832. For ALPH the bits set the
    // pixel size, while format 1 keeps one byte even with 99 bits. An unknown format yields 0 for
    // both.
    const Case cases[] = {
        {1, ALPH, 8, 1, 64},   {16, IMGE, 8, 4, 64},  {17, IMGE, 8, 4, 128}, {10, 24, 8, 3, 64},
        {64, 1, 8, 1, 64},     {65, 1, 99, 1, 128},   {1, ALPH, 16, 2, 64},  {33, ALPH, 16, 2, 128},
        {5, 0x12345678u, 8, 0, 0}, {100, 64, 8, 8, 832}, {1, PREI, 8, 4, 64}, {1, SOLI, 8, 4, 64},
        {0x40000000, IMGE, 8, 4, 0}, // 2^32 bytes per row does not fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << std::hex << c.format << " bits " << std::dec << c.bits);
        EXPECT_EQ(_bitmap_pixel(c.format, c.bits), c.pixel);
        EXPECT_EQ(_bitmap_pitch(c.width, c.format, c.bits), c.pitch);
    }
}

TEST(BitmapRecord, CreateFillsEveryFieldAndZeroFillClearsRowTails) {
    // Dirty a block first so a recycled one would show.
    void* dirty = _bitmap_alloc(64 * 7);
    std::memset(dirty, 0xAB, 64 * 7);
    _bitmap_free(dirty);

    HCBITMAP b;
    // A field that creation forgets would keep the 0x5A pattern and fail its check.
    std::memset(&b, 0x5A, sizeof b);
    ASSERT_EQ(_bitmap_create(&b, IMGE, 1.5f, -2.0f, 3, 7, 1), 1);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.height, 7);
    EXPECT_EQ(b.format, IMGE);
    EXPECT_EQ(b.bits, 8);
    EXPECT_EQ(b.pitch, 64);
    EXPECT_EQ(b.x, 1.5f);
    EXPECT_EQ(b.y, -2.0f);
    EXPECT_EQ(b.depth, 0);
    ASSERT_NE(b.pixels, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.pixels) % 64, 0u);
    // Three IMGE pixels fill 12 of the 64 bytes in a row; the loop covers the other 52 as well.
    for (int i = 0; i < 64 * 7; ++i)
        ASSERT_EQ(b.pixels[i], 0) << "byte " << i;
    _bitmap_free(b.pixels);
}

TEST(BitmapRecord, EveryBlockStartsOnARowBoundary64To127BytesIntoItsHeapBlock) {
    // The offset of at least 64 leaves room in front of the pixels, and the upper limit of 127 is
    // that room plus at most 63 bytes of alignment. A failed ASSERT leaves only this lambda.
    const auto expectPlaced = [](void* p, uint32_t bytes) {
        ASSERT_NE(p, nullptr);
        const auto address = reinterpret_cast<uintptr_t>(p);
        const auto start = reinterpret_cast<uintptr_t>(pixmora::BitmapHeap::BlockStart(p));
        EXPECT_EQ(address % 64, 0u);
        EXPECT_GE(address - start, 64u);
        EXPECT_LE(address - start, 127u);
        std::memset(p, 0xFF, bytes); // the whole size is ours (asan checks)
    };
    std::vector<void*> blocks;
    // The sizes lie on both sides of the 64-byte step, and size 0 must yield a usable block too.
    for (uint32_t size : {0u, 1u, 63u, 64u, 65u, 1000u, 4096u, 100000u}) {
        for (int i = 0; i < 8; ++i) {
            void* p = _bitmap_alloc(size + static_cast<uint32_t>(i));
            expectPlaced(p, size + i);
            // A regrown block follows the same rule wherever it ends up.
            p = pixmora::BitmapHeap::Regrow(p, 2 * size + 300);
            expectPlaced(p, 2 * size + 300);
            // Blocks are kept until the end, so all of them exist side by side and none can be a
            // reused one.
            blocks.push_back(p);
        }
    }
    for (void* p : blocks)
        _bitmap_free(p);
    // Freeing null must be accepted, because a record without pixels is freed the same way.
    _bitmap_free(nullptr);
}

TEST(BitmapRecord, DuplicateCopiesPixelsAndPlaceWithDepthZero) {
    HCBITMAP src;
    ASSERT_EQ(_bitmap_create(&src, IMGE, 1.5f, -2.0f, 3, 2, 0), 1);
    // Set to something other than 0, so the check on the copy proves a reset and not a plain copy
    // of the field.
    src.depth = 7;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 12; ++i)
            src.pixels[row * src.pitch + i] = static_cast<uint8_t>(row * 12 + i + 1);
    HCBITMAP copy;
    _bitmap_duplicate(&copy, &src);
    ASSERT_NE(copy.pixels, nullptr);
    EXPECT_NE(copy.pixels, src.pixels);
    EXPECT_EQ(copy.x, 1.5f);
    EXPECT_EQ(copy.y, -2.0f);
    EXPECT_EQ(copy.width, 3);
    EXPECT_EQ(copy.height, 2);
    EXPECT_EQ(copy.format, IMGE);
    EXPECT_EQ(copy.pitch, 64);
    EXPECT_EQ(copy.depth, 0);
    // Only 12 bytes per row are compared: the source was created without clearing, so its padding
    // has no defined content.
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(std::memcmp(copy.pixels + row * 64, src.pixels + row * 64, 12), 0);
    _bitmap_free(copy.pixels);
    _bitmap_free(src.pixels);
}

TEST(BitmapRecord, DuplicateOfARecordWithoutPixelsWritesZeros) {
    // Null pixels, a zero width and a negative height each count as having no pixels. The address
    // 64 is no real block, so a duplicate that read it before checking the size would crash.
    const HCBITMAP sources[] = {
        {3, 2, IMGE, 8, 64, nullptr, 1.0f, 1.0f, 0},
        {0, 2, IMGE, 8, 64, reinterpret_cast<uint8_t*>(64), 1.0f, 1.0f, 0},
        {3, -1, IMGE, 8, 64, reinterpret_cast<uint8_t*>(64), 1.0f, 1.0f, 0},
    };
    for (const HCBITMAP& src : sources) {
        HCBITMAP out;
        std::memset(&out, 0x77, sizeof out);
        _bitmap_duplicate(&out, &src);
        const HCBITMAP zero{};
        EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);
    }
}

TEST(BitmapRecord, RefusedSizesLeaveTheRecordOrFailLikeAnAllocation) {
    HCBITMAP canary;
    // An empty or negative size must be turned down before anything is written, which the
    // comparison of the whole record with this pattern shows.
    std::memset(&canary, 0x3C, sizeof canary);
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, 5}, std::pair{5, -3}}) {
        HCBITMAP out = canary;
        EXPECT_EQ(_bitmap_create(&out, ALPH, 0, 0, w, h, 1), 0);
        EXPECT_EQ(std::memcmp(&out, &canary, sizeof out), 0);
    }
    // Rows beyond int32, and blocks beyond uint32, are not allocated.
    for (auto [w, h, format] : {std::tuple{1 << 30, 1, IMGE}, std::tuple{1 << 20, 1 << 12, IMGE},
                                std::tuple{0x7FFFFFFF, 1, ALPH}}) {
        // 2^30 IMGE pixels need 2^32 bytes per row. 2^20 of them fit in a row of 4 MiB, but 4096
        // such rows make 2^34 bytes. 0x7FFFFFFF mask bytes round up to 2^31, one more than int32
        // holds. Unlike the sizes above, these do write the record, with null pixels.
        HCBITMAP out = canary;
        EXPECT_EQ(_bitmap_create(&out, format, 0, 0, w, h, 1), 0);
        EXPECT_EQ(out.pixels, nullptr);
        EXPECT_EQ(out.width, w);
    }
    // An allocation that fails writes the record without pixels.
    pixmora::BitmapHeap::FailAllocationAfterForTesting(0);
    // The 0 makes the very next allocation fail. The size is valid, so pitch and position are
    // still filled in.
    HCBITMAP out = canary;
    EXPECT_EQ(_bitmap_create(&out, ALPH, 2, 3, 4, 5, 0), 0);
    EXPECT_EQ(out.pixels, nullptr);
    EXPECT_EQ(out.pitch, 64);
    EXPECT_EQ(out.x, 2.0f);
}

TEST(BitmapRecord, EightThreadsCreateAndFreeAtOnce) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            std::vector<HCBITMAP> held;
            for (int i = 0; i < 2000; ++i) {
                HCBITMAP b;
                // Widths run from 1 to 90 and heights from 1 to 13 in alternating formats, so
                // blocks of many sizes are in use together. Abort ends the whole process at once,
                // whichever thread finds the fault.
                if (_bitmap_create(&b, (i & 1) ? IMGE : ALPH, 0, 0, 1 + (i * 7 + t) % 90, 1 + i % 13, 1) != 1)
                    std::abort();
                // The thread's number marks the block. If another number is found there later, two
                // threads were given the same memory.
                b.pixels[0] = static_cast<uint8_t>(t);
                held.push_back(b);
                // Freeing the oldest once 17 are held mixes frees with allocations over the whole
                // run.
                if (held.size() > 16) {
                    if (held.front().pixels[0] != t)
                        std::abort();
                    _bitmap_free(held.front().pixels);
                    held.erase(held.begin());
                }
            }
            for (const HCBITMAP& b : held)
                _bitmap_free(b.pixels);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace
