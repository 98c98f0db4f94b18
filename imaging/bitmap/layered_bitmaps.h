// SBITMAPS: the layered list behind the BITMAPS interface, over a vector of
// entries in list order. No call throws: a failed allocation does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/bitmap/pixmora.h"

namespace pixmora {

class SBITMAPS final : public BITMAPS {
public:
    // Handles carry the position in 16 bits.
    static constexpr size_t kMaxEntries = 65535;
    // Handles carry depth + 1 in 16 bits.
    static constexpr int32_t kMaxDepth = 65534;

    void release() override;
    int32_t layer_total() override;
    int32_t layer_count() override;
    int32_t count(int32_t layer) override;
    int32_t get(int32_t layer, int32_t n, HCBITMAP* out) override;
    uint32_t first() override;
    uint32_t next(uint32_t handle, HCBITMAP* out) override;
    void set(int32_t layer, int32_t n, const HCBITMAP* bitmap) override;
    void insert(int32_t layer, int32_t index, const HCBITMAP* bitmap) override;
    void clear() override;
    void detach() override;
    void offset(float dx, float dy) override;
    HCBITMAP* flatten(HCBITMAP* out) override;
    HCBITMAP* flatten_unnormalised(HCBITMAP* out) override;

private:
    ~SBITMAPS() = default;

    static bool Walked(const HCBITMAPI& entry);
    uint32_t HandleOf(size_t position) const;
    // The earliest walked entry of the greatest depth below `below`, or 0.
    uint32_t GreatestDepthBelow(int64_t below) const;
    // Creates the zero-filled result over the union of the walked entries with pixels.
    HCBITMAP CreateFlattenTarget();

    std::vector<HCBITMAPI> entries_;
};

} // namespace pixmora
