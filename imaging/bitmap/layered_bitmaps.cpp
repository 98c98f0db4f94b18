/*
 * Keeps a list of bitmaps tagged with layer and index, and owns their pixels. Lookup by layer
 * counts matching entries in list order, while drawing follows depth: first and next walk from the
 * greatest depth to 0 through packed handles. Both flatten calls use that walk twice, once to
 * measure the union of the entries and once to blend them onto a new bitmap, so the entries with
 * the lowest depth end up on top. Handles hold list positions, so a walk must not be mixed with
 * calls that change the list.
 */
#include "imaging/bitmap/layered_bitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <optional>

#include "imaging/bitmap/blit_placement.h"
#include "imaging/bitmap/fore_blend.h"
#include "imaging/bitmap/pixel_format.h"

namespace pixmora {

// Deletes the object itself, so it must come from _bitmaps_create and must not be used afterwards.
void SBITMAPS::release() {
    clear();
    delete this;
}

// Adds layer + 1 for each entry, not the number of distinct layers: layers 0, 0 and 2 give 1 + 1 +
// 3 = 5, where layer_count gives 3.
int32_t SBITMAPS::layer_total() {
    int64_t total = 0;
    for (const HCBITMAPI& entry : entries_)
        total += int64_t{entry.layer} + 1;
    return static_cast<int32_t>(total);
}

int32_t SBITMAPS::layer_count() {
    // Starting at -1 makes an empty list give 0. Unused layers below the highest still count.
    int64_t highest = -1;
    for (const HCBITMAPI& entry : entries_)
        highest = std::max<int64_t>(highest, entry.layer);
    return static_cast<int32_t>(highest + 1);
}

int32_t SBITMAPS::count(int32_t layer) {
    int32_t n = 0;
    for (const HCBITMAPI& entry : entries_)
        n += entry.layer == layer ? 1 : 0;
    return n;
}

int32_t SBITMAPS::get(int32_t layer, int32_t n, HCBITMAP* out) {
    if (out == nullptr)
        return 0;
    int32_t seen = 0;
    for (const HCBITMAPI& entry : entries_) {
        // seen advances only on entries of the layer, because && skips the increment otherwise. n
        // is therefore the rank in list order, not the stored index. The copy shares its pixels
        // with the list, which still owns them.
        if (entry.layer == layer && seen++ == n) {
            *out = entry.bitmap;
            return 1;
        }
    }
    return 0;
}

// Entries with a depth outside this range stay in the list but are never visited by the walk, so
// flattening leaves them out.
bool SBITMAPS::Walked(const HCBITMAPI& entry) {
    return entry.bitmap.depth >= 0 && entry.bitmap.depth <= kMaxDepth;
}

uint32_t SBITMAPS::HandleOf(size_t position) const {
    // Position and depth are both stored plus one, which leaves 0 free to mean the end. Position 2
    // at depth 5 gives 0x00030006. kMaxEntries and kMaxDepth + 1 must each fit in 16 bits.
    return static_cast<uint32_t>(position + 1) << 16 |
           (static_cast<uint32_t>(entries_[position].bitmap.depth + 1) & 0xFFFFu);
}

uint32_t SBITMAPS::GreatestDepthBelow(int64_t below) const {
    int64_t best = -1;
    size_t bestPosition = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int32_t depth = entries_[i].bitmap.depth;
        // The strict comparison keeps the earliest entry of equal depth, so next can reach the
        // others by searching forward only.
        if (Walked(entries_[i]) && depth < below && depth > best) {
            best = depth;
            bestPosition = i;
        }
    }
    return best < 0 ? 0 : HandleOf(bestPosition);
}

uint32_t SBITMAPS::first() {
    return GreatestDepthBelow(int64_t{kMaxDepth} + 1);
}

// Copies out the entry the handle names and returns the handle after it. With depths 5, 2, 5 the
// walk visits positions 0, 2 and 1, then returns 0.
uint32_t SBITMAPS::next(uint32_t handle, HCBITMAP* out) {
    if (out != nullptr)
        *out = HCBITMAP{};
    const size_t position = handle >> 16;
    const int32_t depth = static_cast<int32_t>(handle & 0xFFFFu) - 1;
    if (position == 0 || position > entries_.size() || depth < 0)
        return 0;
    if (out != nullptr)
        *out = entries_[position - 1].bitmap;
    // The stored position is one-based, so as an index it already points to the entry after the
    // current one.
    for (size_t q = position; q < entries_.size(); ++q) {
        if (entries_[q].bitmap.depth == depth)
            return static_cast<uint32_t>(q + 1) << 16 | (handle & 0xFFFFu);
    }
    return depth == 0 ? 0 : GreatestDepthBelow(depth);
}

void SBITMAPS::set(int32_t layer, int32_t n, const HCBITMAP* bitmap) {
    if (bitmap == nullptr || n < 0)
        return;
    int32_t seen = 0;
    for (HCBITMAPI& entry : entries_) {
        if (entry.layer == layer && seen++ == n) {
            // Setting the same pixels again, for instance with a new position or depth, must not
            // free them.
            if (entry.bitmap.pixels != bitmap->pixels)
                _bitmap_free(entry.bitmap.pixels);
            entry = HCBITMAPI{*bitmap, layer, n};
            return;
        }
    }
    if (entries_.size() >= kMaxEntries)
        return;
    try {
        // Reached when the layer has fewer than n + 1 entries. The new one goes to the end of the
        // list whatever n is, so set(0, 5) on an empty list is found by get(0, 0).
        entries_.push_back(HCBITMAPI{*bitmap, layer, n});
    } catch (const std::bad_alloc&) {
    }
}

// index is a position in the whole list, yet only entries of the same layer are renumbered.
// Inserting at 4 into a list of 2 adds two blank entries first and ends with 5.
void SBITMAPS::insert(int32_t layer, int32_t index, const HCBITMAP* bitmap) {
    if (bitmap == nullptr || index < 0)
        return;
    const size_t position = static_cast<size_t>(index);
    if (std::max(entries_.size(), position) + 1 > kMaxEntries)
        return;
    try {
        // Room is reserved up front so that a failed allocation returns before any index has been
        // changed.
        entries_.reserve(std::max(entries_.size(), position) + 1);
    } catch (const std::bad_alloc&) {
        return;
    }
    // Nothing below can fail any more.
    for (HCBITMAPI& entry : entries_) {
        if (entry.layer == layer && entry.index >= index)
            ++entry.index;
    }
    if (position > entries_.size())
        entries_.resize(position, HCBITMAPI{});
    entries_.insert(entries_.begin() + static_cast<ptrdiff_t>(position), HCBITMAPI{*bitmap, layer, index});
}

void SBITMAPS::clear() {
    for (const HCBITMAPI& entry : entries_)
        _bitmap_free(entry.bitmap.pixels);
    entries_.clear();
}

// Forgets the entries without freeing their pixels, which then belong to whoever still holds
// copies of the records.
void SBITMAPS::detach() {
    entries_.clear();
}

void SBITMAPS::offset(float dx, float dy) {
    for (HCBITMAPI& entry : entries_) {
        entry.bitmap.x += dx;
        entry.bitmap.y += dy;
    }
}

HCBITMAP SBITMAPS::CreateFlattenTarget() {
    bool found = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    HCBITMAP entry;
    for (uint32_t h = first(); h != 0;) {
        h = next(h, &entry);
        // Entries without pixels (the gaps of insert) would stretch the union.
        if (entry.pixels == nullptr)
            continue;
        const float l = entry.x, t = entry.y;
        const float r = entry.x + static_cast<float>(entry.width), b = entry.y + static_cast<float>(entry.height);
        if (!found) {
            left = l, top = t, right = r, bottom = b;
            found = true;
        } else if (r >= l && b >= t) {
            left = std::min(left, l), top = std::min(top, t);
            right = std::max(right, r), bottom = std::max(bottom, b);
        }
    }
    HCBITMAP result{};
    // Rounded up so that a fractional edge is still covered: 0.5 to 10.25 is 9.75 wide and gets 10
    // pixels. With nothing found the size is 0 and the blank result is returned.
    const double width = std::ceil(static_cast<double>(right - left));
    const double height = std::ceil(static_cast<double>(bottom - top));
    // The comparisons also refuse NaN and sizes beyond int32.
    if (found && width >= 1 && height >= 1 && width <= 2147483647.0 && height <= 2147483647.0)
        _bitmap_create(&result, IMGE, left, top, static_cast<int32_t>(width), static_cast<int32_t>(height), 1);
    return result;
}

HCBITMAP* SBITMAPS::flatten(HCBITMAP* out) {
    if (out == nullptr)
        return out;
    // Built in a local and stored in out only at the end. The list keeps its entries, and the new
    // pixels belong to the caller.
    HCBITMAP result = CreateFlattenTarget();
    HCBITMAP entry;
    if (result.pixels != nullptr) {
        for (uint32_t h = first(); h != 0;) {
            h = next(h, &entry);
            _bitmap_combine_fore(&result, &entry);
        }
    }
    *out = result;
    return out;
}

HCBITMAP* SBITMAPS::flatten_unnormalised(HCBITMAP* out) {
    if (out == nullptr)
        return out;
    HCBITMAP result = CreateFlattenTarget();
    HCBITMAP entry;
    if (result.pixels != nullptr) {
        for (uint32_t h = first(); h != 0;) {
            h = next(h, &entry);
            // Entries of another pixel size would be read past their rows.
            if (entry.pixels == nullptr || BytesPerPixel(entry.format, entry.bits) != 4)
                continue;
            // The placement is the part of the entry that falls on the target; without one there
            // is nothing to blend.
            const std::optional<BlitPlacement> place = PlaceBlit(result, entry);
            if (!place)
                continue;
            BlendForeRowsPremultiplied(
                result.pixels + static_cast<ptrdiff_t>(place->dstY) * result.pitch + ptrdiff_t{4} * place->dstX,
                result.pitch,
                entry.pixels + static_cast<ptrdiff_t>(place->srcY) * entry.pitch + ptrdiff_t{4} * place->srcX,
                entry.pitch, place->width, place->height);
        }
    }
    *out = result;
    return out;
}

} // namespace pixmora

// Returns null when memory runs out instead of throwing across the C boundary.
extern "C" BITMAPS* _bitmaps_create() {
    return new (std::nothrow) pixmora::SBITMAPS();
}
