// Real pixels through each stream form and back: quality on smooth pictures,
// the fourth byte, and the same bytes whatever the pitch, padding untouched.
#include <gtest/gtest.h>

#include <random>

#include "tests/imaging/jpeg/jpeg_test_codec.h"

namespace imvextest {
namespace {

// The channel counts describe the caller's pixels on each side. They differ for the three-channel
// form, which reads four bytes per pixel and gives back three.
struct Form {
    const char* name;
    int bits;
    EncodeCall encode;
    DecodeCall decode;
    int inChannels, outChannels;
};

const Form kForms[] = {
    {"grey", 8, Jpeg_EncodeWhole, Jpeg_DecodeWhole, 1, 1},
    {"grey through the BGRX calls", 8, Jpeg_EncodeBGRX, Jpeg_DecodeBGRX, 1, 1},
    {"four-channel", 32, Jpeg_EncodeWhole, Jpeg_DecodeWhole, 4, 4},
    {"three-channel", 32, Jpeg_EncodeBGRX, Jpeg_DecodeBGRX, 4, 3},
};

// The same picture in a tight buffer and in one whose row padding holds noise.
Picture Padded(const Picture& tight, int padding) {
    Picture padded(tight.Width(), tight.Height(), tight.Channels(), padding);
    // The fixed seed makes the padding noise the same on every run, so a failure can be repeated.
    std::mt19937 random(99);
    for (int y = 0; y < tight.Height(); ++y) {
        std::copy(tight.Row(y), tight.Row(y) + tight.Width() * tight.Channels(), padded.Row(y));
        // For a 77-pixel row of four channels, bytes 0 to 307 are the picture and everything from
        // 308 up to the pitch is noise. An encoder that read past the row would produce a
        // different stream.
        for (int i = tight.Width() * tight.Channels(); i < padded.Pitch(); ++i) padded.Row(y)[i] = random() & 0xFF;
    }
    return padded;
}

TEST(ImvexJpegRoundTrip, EveryFormKeepsSmoothPicturesAndIgnoresThePitch) {
    const Pattern patterns[] = {Pattern::Gradient, Pattern::Noise, Pattern::Edges, Pattern::AlphaRamp};
    for (const Form& form : kForms) {
        // One codec serves all patterns and qualities of a form, so state carried over from an
        // earlier call would also show here.
        Codec codec = MakeCodec(form.bits);
        ASSERT_TRUE(codec);
        for (Pattern pattern : patterns) {
            Picture tight(77, 45, form.inChannels);
            tight.Fill(pattern, 3);
            const Picture padded = Padded(tight, 64);
            for (int quality : {50, 90, 100}) {
                SCOPED_TRACE(std::string(form.name) + " pattern " + std::to_string(int(pattern)) + " q" +
                             std::to_string(quality));
                const Bytes fromTight = Encode(form.encode, codec.get(), tight, quality);
                ASSERT_FALSE(fromTight.empty());
                // The first stream is already a copy, so this second encode on the same codec
                // cannot overwrite what it is compared with.
                EXPECT_EQ(Encode(form.encode, codec.get(), padded, quality), fromTight);

                Picture outTight(77, 45, form.outChannels);
                Picture outPadded(77, 45, form.outChannels, 64);
                ASSERT_EQ(Decode(form.decode, codec.get(), fromTight, outTight), 1);
                ASSERT_EQ(Decode(form.decode, codec.get(), fromTight, outPadded), 1);
                EXPECT_EQ(outPadded.Packed(), outTight.Packed());
                EXPECT_TRUE(outTight.CanariesIntact());
                EXPECT_TRUE(outPadded.CanariesIntact());

                const bool smooth = pattern == Pattern::Gradient || pattern == Pattern::AlphaRamp;
                if (smooth && quality >= 90) {
                    // Grey is measured on its single channel and the others on their first three.
                    // A PSNR of 30 dB allows a mean squared error of 255² / 1000, about 65, or
                    // roughly 8 levels per sample.
                    for (int c = 0; c < std::min(3, form.outChannels); ++c) EXPECT_GE(Psnr(tight, outTight, c), 30.0);
                }
                if (pattern == Pattern::AlphaRamp && form.outChannels == 4 && quality >= 90) {
                    // The fourth byte is held to a peak error, not an average: a single pixel more
                    // than 8 levels off fails, even if all the others match.
                    EXPECT_LE(MaxError(tight, outTight, 3), 8);
                }
            }
        }
    }
}

}  // namespace
}  // namespace imvextest
