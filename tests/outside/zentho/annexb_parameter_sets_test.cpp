// The parameter sets of a key frame, and whether a frame holds a picture,
// from whole, cut and damaged frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "outside/zentho/media/annexb_parameter_sets.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Small Annex B streams are glued together from named byte units, and each table row passes one
// stream as pointer and size to the function under test and compares the whole answer. The first
// table varies what surrounds the parameter sets: start-code length, padding zeros, a missing
// partner, a cut or absent start code. The second asks which picture the same kind of data holds.
Bytes JoinUnits(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(AnnexBParameterSetsTest, TakesEverySpsAndPpsWithFourByteStartCodes) {
    const Bytes sps = {0x67, 0x42, 0x00, 0x1E, 0x95};
    const Bytes pps = {0x68, 0xCE, 0x38, 0x80};
    const Bytes slice = {0x65, 0x88, 0x84, 0x00};
    const Bytes sei = {0x06, 0x05, 0x01, 0x00};
    const Bytes four = {0, 0, 0, 1};
    const Bytes three = {0, 0, 1};
    // Sets come back behind four-byte start codes whatever length the input used, so the
    // three-byte row expects these same bytes; SEI and slice units are left out.
    const Bytes expected = JoinUnits({four, sps, four, pps});
    struct Case {
        const char* what;
        Bytes frame;
        Bytes sets;
    };
    // An SPS without a PPS, or the reverse, gives an empty result, not half a set.
    const Case cases[] = {
        {"four-byte start codes", JoinUnits({four, sps, four, pps, four, sei, four, slice}), expected},
        {"three-byte start codes", JoinUnits({three, sps, three, pps, three, slice}), expected},
        {"trailing zeros before the next unit", JoinUnits({four, sps, {0, 0}, four, pps, {0}}), expected},
        {"two of each", JoinUnits({four, sps, four, sps, four, pps, four, pps}),
         JoinUnits({four, sps, four, sps, four, pps, four, pps})},
        {"an SPS alone", JoinUnits({four, sps, four, slice}), {}},
        {"a PPS alone", JoinUnits({four, pps}), {}},
        {"cut inside the first start code", {0, 0}, {}},
        {"only start codes", JoinUnits({four, three, four}), {}},
        {"no start code", JoinUnits({sps, pps}), {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty vector may hand over a null pointer with size 0, which has to give an empty
        // result too.
        EXPECT_EQ(zentho::AnnexBParameterSets(c.frame.data(), c.frame.size()), c.sets);
    }
}

// The first slice tells the picture; Annex B data without any holds none.
TEST(AnnexBParameterSetsTest, TheFirstSliceTellsThePictureAFrameHolds) {
    const Bytes four = {0, 0, 0, 1};
    const Bytes three = {0, 0, 1};
    const Bytes sps = {0x67, 0x42, 0x00, 0x1E};
    const Bytes pps = {0x68, 0xCE, 0x38, 0x80};
    const Bytes delimiter = {0x09, 0xF0};
    // The low five bits of a unit's first byte are its H.264 type: 0x65 & 0x1F is 5, an IDR slice,
    // while 0x01 gives 1, a plain slice.
    const Bytes idrSlice = {0x65, 0x88, 0x84};
    const Bytes bSlice = {0x01, 0x9E, 0x02};
    // None means units were found but no slice among them; Unknown means no unit could be found.
    const struct {
        const char* what;
        Bytes frame;
        zentho::FramePicture picture;
    } cases[] = {
        {"a key frame", JoinUnits({four, sps, four, pps, four, idrSlice}), zentho::FramePicture::Idr},
        {"a slice nothing refers to", JoinUnits({three, bSlice}), zentho::FramePicture::Other},
        {"a delimiter before a slice", JoinUnits({four, delimiter, three, bSlice}), zentho::FramePicture::Other},
        {"a delimiter alone", JoinUnits({four, delimiter}), zentho::FramePicture::None},
        {"parameter sets alone", JoinUnits({four, sps, four, pps}), zentho::FramePicture::None},
        {"no start code", idrSlice, zentho::FramePicture::Unknown},
        {"a start code with nothing after it", four, zentho::FramePicture::Unknown},
        {"empty", {}, zentho::FramePicture::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zentho::AnnexBPictureOf(c.frame.data(), c.frame.size()), c.picture);
    }
}

}  // namespace
