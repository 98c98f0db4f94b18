/*
 * Tests a list of bitmaps that is edited by layer, walked by handle in depth order, and flattened
 * into one bitmap. Mask and Image make records with pixel blocks of their own, and a list that
 * accepts a record takes over its block. The tests therefore free only blocks that were refused or
 * detached, or that a flatten returned. Output records are often filled with a byte pattern first,
 * to tell a zeroed record from an untouched one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/bitmap/bitmap_heap.h"
#include "imaging/bitmap/pixmora.h"
#include "tests/imaging/bitmap/bitmap_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A list ended with release() at the end of the scope.
struct List {
    BITMAPS* list = _bitmaps_create();
    // Blocks still in the list are left to this call, so a test must not free them itself.
    ~List() { list->release(); }
    BITMAPS* operator->() { return list; }
};

HCBITMAP Mask(int32_t depth, float x = 0, float y = 0, int32_t width = 2, int32_t height = 2, uint8_t fill = 0) {
    HCBITMAP b;
    _bitmap_create(&b, ALPH, x, y, width, height, 1);
    // Fills whole rows of pitch bytes, including any beyond the width.
    std::memset(b.pixels, fill, static_cast<size_t>(b.pitch) * height);
    b.depth = depth;
    return b;
}

HCBITMAP Image(float x, float y, int32_t width, int32_t height, uint32_t pixel, int32_t depth = 0) {
    HCBITMAP b;
    _bitmap_create(&b, IMGE, x, y, width, height, 1);
    // Steps by pitch, since a row may take more than 4 * width bytes. The pixel's low byte lands
    // first in memory on a little-endian machine, so 0x80C8C8C8 becomes C8 C8 C8 80, alpha last.
    for (int32_t row = 0; row < height; ++row)
        for (int32_t col = 0; col < width; ++col)
            std::memcpy(b.pixels + row * b.pitch + 4 * col, &pixel, 4);
    b.depth = depth;
    return b;
}

// The address of a record made for one call.
const HCBITMAP* Given(const HCBITMAP& b) {
    // A temporary lives to the end of the full expression, so the pointer is good inside that one
    // call and must not be kept.
    return &b;
}

std::vector<float> WalkXs(BITMAPS* list) {
    std::vector<float> xs;
    HCBITMAP out;
    for (uint32_t h = list->first(); h != 0;) {
        // next fills out with the entry that h names and returns the handle of the following one.
        // The last entry is thus recorded before the 0 ends the loop.
        h = list->next(h, &out);
        xs.push_back(out.x);
    }
    return xs;
}

TEST(LayeredBitmaps, AnEmptyListCountsNothingAndFlattensToZeros) {
    List list;
    EXPECT_EQ(list->layer_count(), 0);
    EXPECT_EQ(list->layer_total(), 0);
    EXPECT_EQ(list->first(), 0u);
    HCBITMAP out;
    std::memset(&out, 0x55, sizeof out);
    EXPECT_EQ(list->flatten(&out), &out);
    const HCBITMAP zero{};
    EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);
    std::memset(&out, 0x55, sizeof out);
    EXPECT_EQ(list->get(0, 0, &out), 0);
    // A get that finds nothing leaves the record as it was, whereas flatten zeroes it.
    EXPECT_EQ(out.width, 0x55555555);
}

TEST(LayeredBitmaps, TheWalkGoesByDepthThenListOrderAndSkipsUnwalkableDepths) {
    List list;
    // Depths 2, 0, 2, 1, −1, 70000 at positions 0..5, told apart by x.
    const int32_t depths[] = {2, 0, 2, 1, -1, 70000};
    for (int i = 0; i < 6; ++i)
        list->set(0, i, Given(Mask(depths[i], static_cast<float>(i))));
    // A handle holds position + 1 in its upper 16 bits and depth + 1 in its lower 16: here
    // position 0 and depth 2. Depths −1 and 70000 have no such form.
    EXPECT_EQ(list->first(), (1u << 16) | 3u);
    // Greater depths come first and equal ones keep list order: x 0 and 2 at depth 2, x 3 at depth
    // 1, x 1 at depth 0. The two unwalkable entries still count below.
    EXPECT_EQ(WalkXs(list.list), (std::vector<float>{0, 2, 3, 1}));
    EXPECT_EQ(list->layer_count(), 1);
    EXPECT_EQ(list->count(0), 6);
}

TEST(LayeredBitmaps, SetReplacesOrAppendsAndInsertRenumbersItsLayer) {
    List list;
    list->set(0, 0, Given(Mask(0, 10)));
    list->set(0, 1, Given(Mask(0, 11)));
    list->set(0, 5, Given(Mask(0, 15))); // appended with index 5
    list->set(0, 1, Given(Mask(0, 21))); // replaces (and frees) x 11
    // Kept in a variable because a negative index is refused and the block stays with the test.
    HCBITMAP refused = Mask(0, 99);
    list->set(0, -1, &refused);
    _bitmap_free(refused.pixels);
    EXPECT_EQ(list->count(0), 3);
    HCBITMAP out;
    ASSERT_EQ(list->get(0, 1, &out), 1);
    EXPECT_EQ(out.x, 21.0f);
    // get numbers the layer's entries in list order, so the one set at index 5 is found as number
    // 2.
    ASSERT_EQ(list->get(0, 2, &out), 1);
    EXPECT_EQ(out.x, 15.0f);
    EXPECT_EQ(list->get(0, 3, &out), 0);
    // Setting an entry's own record back moves it without freeing its block.
    out.x = 50;
    list->set(0, 2, &out);
    ASSERT_EQ(list->get(0, 2, &out), 1);
    EXPECT_EQ(out.x, 50.0f);
    // out shares its block with the list; a memory checker would catch this write if the set had
    // freed it.
    out.pixels[0] = 3;

    List layered;
    layered->set(1, 0, Given(Mask(0, 1)));
    layered->set(1, 1, Given(Mask(0, 2)));
    layered->insert(1, 0, Given(Mask(0, 3)));
    ASSERT_EQ(layered->count(1), 3);
    // List order is now x 3, 1, 2 with indices 0, 1, 2.
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(layered->get(1, n, &out), 1);
        EXPECT_EQ(out.x, (std::vector<float>{3, 1, 2})[n]);
    }
    // Three entries on layers 1, 1, 1 and one gap-filled insertion further on.
    layered->insert(2, 5, Given(Mask(0, 4)));
    // The list had three entries and the insertion asked for position 5, so positions 3 and 4 were
    // filled with zero records, which belong to layer 0.
    EXPECT_EQ(layered->count(0), 2); // the two all-zero gap entries
    EXPECT_EQ(layered->layer_total(), 3 * 2 + 2 * 1 + 3);
    EXPECT_EQ(layered->layer_count(), 3);
}

TEST(LayeredBitmaps, LayerTotalAddsOneToEachLayer) {
    List list;
    list->set(0, 0, Given(Mask(0)));
    list->set(0, 1, Given(Mask(0)));
    list->set(2, 0, Given(Mask(0)));
    list->set(-4, 0, Given(Mask(0)));
    // The sum of layer + 1 over the entries: layers 0, 0, 2 and −4 give 1 + 1 + 3 − 3 = 2.
    EXPECT_EQ(list->layer_total(), 5 - 3);
    EXPECT_EQ(list->layer_count(), 3);
}

TEST(LayeredBitmaps, BadHandlesAndRefusedIndicesDoNothing) {
    List list;
    list->set(0, 0, Given(Mask(0)));
    HCBITMAP out;
    // The only good handle here is (1 << 16) | 1. The others are zero, name position 1, lack a
    // depth, or name position 65,534.
    for (uint32_t handle : {0u, (2u << 16) | 1u, (1u << 16), 0xFFFF0001u}) {
        std::memset(&out, 0x55, sizeof out);
        EXPECT_EQ(list->next(handle, &out), 0u);
        const HCBITMAP zero{};
        EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);
    }
    // One record serves three insertions: the first two are refused and leave the block here, and
    // the third hands it to the list, so it is not freed below.
    HCBITMAP held = Mask(0);
    list->insert(0, -1, &held);
    list->insert(0, 65535, &held); // the handle could not name position 65,536
    EXPECT_EQ(list->count(0), 1);
    list->insert(0, 65534, &held); // the last position a handle can name
    // The entries at 0 and 65,534 plus 65,533 zero records between them, all on layer 0.
    EXPECT_EQ(list->count(0), 65535);
    HCBITMAP other = Mask(0);
    list->set(7, 0, &other); // full
    EXPECT_EQ(list->count(7), 0);
    _bitmap_free(other.pixels);
}

TEST(LayeredBitmaps, OffsetMovesEveryEntry) {
    List list;
    list->set(0, 0, Given(Mask(0, 1, 2)));
    list->set(3, 0, Given(Mask(0, -1, 5)));
    list->offset(0.5f, -2.0f);
    HCBITMAP out;
    // −1 + 0.5 and 5 − 2. These values are exact in a float, so plain equality will do.
    list->get(3, 0, &out);
    EXPECT_EQ(out.x, -0.5f);
    EXPECT_EQ(out.y, 3.0f);
}

TEST(LayeredBitmaps, FlattenEqualsManualForeBlendsOverTheUnion) {
    const HCBITMAP low = Image(1, 1, 3, 2, 0xFF0000FFu, 1);    // opaque red
    const HCBITMAP high = Image(2.5f, 0, 2, 2, 0x8000FF00u, 0); // half green
    HCBITMAP expected;
    // low covers x 1 to 4 and y 1 to 3, high covers x 2.5 to 4.5 and y 0 to 2. Together they need
    // x 1 to 5 and y 0 to 3, hence 4 × 3 at (1, 0).
    _bitmap_create(&expected, IMGE, 1, 0, 4, 3, 1);
    // low has the greater depth, so it is blended first and high lies over it. The list below gets
    // them the other way round, so depth and not list order must decide.
    _bitmap_combine_fore(&expected, &low);
    _bitmap_combine_fore(&expected, &high);

    List list;
    list->set(0, 0, &high);
    list->set(0, 1, &low);
    list->insert(4, 6, Given(HCBITMAP{})); // gap entries without pixels
    HCBITMAP flat;
    list->flatten(&flat);
    EXPECT_EQ(flat.x, 1.0f);
    EXPECT_EQ(flat.y, 0.0f);
    ASSERT_EQ(flat.width, 4);
    ASSERT_EQ(flat.height, 3);
    // Compares the 4 * 4 bytes of real pixels in each row and leaves out what follows them. The
    // step of 64 relies on that being the pitch of expected.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Bytes(flat.pixels + row * flat.pitch, flat.pixels + row * flat.pitch + 16),
                  Bytes(expected.pixels + row * 64, expected.pixels + row * 64 + 16));
    _bitmap_free(flat.pixels);
    _bitmap_free(expected.pixels);
}

TEST(LayeredBitmaps, UnnormalisedFlattenLeavesColourPremultipliedAndSkipsOtherSizes) {
    List list;
    list->set(0, 0, Given(Image(0, 0, 1, 1, 0x80C8C8C8u)));
    list->set(0, 1, Given(Mask(0, 0, 0, 40, 1, 255))); // one byte per pixel
    HCBITMAP flat;
    list->flatten_unnormalised(&flat);
    // The mask is not blended, yet its width still counts towards the size of the result.
    ASSERT_EQ(flat.width, 40);
    // 128 × 200 / 255 = 100, alpha 128.
    EXPECT_EQ(Bytes(flat.pixels, flat.pixels + 8), (Bytes{100, 100, 100, 128, 0, 0, 0, 0}));
    _bitmap_free(flat.pixels);

    HCBITMAP straight;
    list->flatten(&straight);
    // The colour is divided by alpha again, back to the 200 of the source. It also shows that the
    // first flatten left the entries unchanged.
    EXPECT_EQ(Bytes(straight.pixels, straight.pixels + 4), (Bytes{200, 200, 200, 128}));
    _bitmap_free(straight.pixels);
}

TEST(LayeredBitmaps, ClearFreesAndDetachLeavesThePixelsToTheirHolders) {
    HCBITMAP kept = Mask(0);
    {
        // The inner scope makes the list's release run before kept is used again.
        List list;
        list->set(0, 0, &kept);
        list->detach();
        EXPECT_EQ(list->count(0), 0);
        list->set(0, 0, Given(Mask(0)));
        list->clear(); // the leak checker would report this block otherwise
        EXPECT_EQ(list->first(), 0u);
    }
    kept.pixels[0] = 1; // still ours
    _bitmap_free(kept.pixels);
}

TEST(LayeredBitmaps, AFailedAllocationDoesNothing) {
    List list;
    HCBITMAP pixels = Mask(0, 0, 0, 1, 1, 9);
    list->set(0, 0, &pixels);
    // Set only after Mask has its pixels, so that the failure falls on the block flatten asks for.
    pixmora::BitmapHeap::FailAllocationAfterForTesting(0);
    HCBITMAP flat;
    list->flatten(&flat);
    EXPECT_EQ(flat.pixels, nullptr);
}

} // namespace
