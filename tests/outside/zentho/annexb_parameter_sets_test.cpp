// The parameter sets of a key frame, from whole, cut and damaged frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "outside/zentho/annexb_parameter_sets.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(AnnexBParameterSetsTest, TakesEverySpsAndPpsWithFourByteStartCodes) {
    const Bytes sps = {0x67, 0x42, 0x00, 0x1E, 0x95};
    const Bytes pps = {0x68, 0xCE, 0x38, 0x80};
    const Bytes slice = {0x65, 0x88, 0x84, 0x00};
    const Bytes sei = {0x06, 0x05, 0x01, 0x00};
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const Bytes four = {0, 0, 0, 1};
    const Bytes three = {0, 0, 1};
    const Bytes expected = join({four, sps, four, pps});
    struct Case {
        const char* what;
        Bytes frame;
        Bytes sets;
    };
    const Case cases[] = {
        {"four-byte start codes", join({four, sps, four, pps, four, sei, four, slice}), expected},
        {"three-byte start codes", join({three, sps, three, pps, three, slice}), expected},
        {"trailing zeros before the next unit", join({four, sps, {0, 0}, four, pps, {0}}), expected},
        {"two of each", join({four, sps, four, sps, four, pps, four, pps}),
         join({four, sps, four, sps, four, pps, four, pps})},
        {"an SPS alone", join({four, sps, four, slice}), {}},
        {"a PPS alone", join({four, pps}), {}},
        {"cut inside the first start code", {0, 0}, {}},
        {"only start codes", join({four, three, four}), {}},
        {"no start code", join({sps, pps}), {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zentho::AnnexBParameterSets(c.frame.data(), c.frame.size()), c.sets);
    }
}

}  // namespace
