// Our streams against libjpeg-turbo's own programs and library: djpeg decodes
// our streams to our pixels, our decoders give djpeg's pixels for cjpeg's
// streams, and libjpeg reads back the components, sampling and tables stated
// for each form.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include <jpeglib.h>

#include "tests/imaging/jpeg/reference_tools.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"

namespace imvextest {
namespace {

// Neither side is a multiple of 8, so the right and bottom blocks are partly filled. With 2x2
// sampling the chroma planes round up to 27 by 19, which brings the odd edge into the upsampling
// too.
constexpr int kW = 53, kH = 37;

// Our 3-byte B, G, R (or 1-byte grey) pixels in djpeg's R, G, B order.
Bytes AsDjpegOrder(const Picture& ours) {
    // Packing comes first, so the swap can step through plain triples without meeting row padding.
    // One-channel pictures pass through unchanged.
    Bytes bytes = ours.Packed();
    if (ours.Channels() == 3)
        for (size_t i = 0; i + 2 < bytes.size(); i += 3) std::swap(bytes[i], bytes[i + 2]);
    return bytes;
}

// Widens djpeg's one-byte grey output for comparison with a grey stream decoded as BGR: a sample
// of 90 becomes 90, 90, 90.
Bytes GreyAsRgb(const Bytes& grey) {
    Bytes rgb;
    for (uint8_t v : grey) rgb.insert(rgb.end(), {v, v, v});
    return rgb;
}

class ImvexJpegReference : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running, which is why the tests of this fixture can
    // dereference both optionals unchecked. The libjpeg test further down needs no programs and
    // does not use the fixture.
    void SetUp() override {
        cjpeg_ = FindCjpeg();
        djpeg_ = FindDjpeg();
        if (!cjpeg_ || !djpeg_) GTEST_SKIP() << "cjpeg and djpeg (libjpeg-turbo-progs) are needed";
    }

    std::optional<std::string> cjpeg_, djpeg_;
};

TEST_F(ImvexJpegReference, DjpegDecodesOurWholeStreamsToOurPixels) {
    Codec grey = MakeCodec(8), colour = MakeCodec(32);
    // The input and output channel counts differ for colour: the encoder takes four bytes per
    // pixel, while both three-channel decodes fill three.
    const struct {
        const char* name;
        JpegCodec* codec;
        int inChannels, outChannels;
        EncodeCall encode;
        DecodeCall decode;
    } forms[] = {
        {"grey", grey.get(), 1, 1, Jpeg_EncodeWhole, Jpeg_DecodeWhole},
        {"three-channel", colour.get(), 4, 3, Jpeg_EncodeBGRX, Jpeg_DecodeBGRX},
        {"three-channel as BGR", colour.get(), 4, 3, Jpeg_EncodeBGRX, Jpeg_DecodeBGR},
    };
    for (const auto& form : forms) {
        for (int quality : {50, 90}) {
            SCOPED_TRACE(std::string(form.name) + " q" + std::to_string(quality));
            Picture picture(kW, kH, form.inChannels);
            picture.Fill(Pattern::Edges, 2);
            const Bytes jpeg = Encode(form.encode, form.codec, picture, quality);
            Picture ours(kW, kH, form.outChannels);
            ASSERT_EQ(Decode(form.decode, form.codec, jpeg, ours), 1);
            // The same file name is reused in each round, so djpeg has to finish with one stream
            // before the next is written.
            const auto reference = Djpeg(*djpeg_, WriteTemporary("ours.jpg", jpeg));
            ASSERT_TRUE(reference);
            // The comparison is exact, with no tolerance for rounding. It holds only while both
            // sides use the same inverse DCT, chroma upsampling and colour conversion arithmetic.
            EXPECT_EQ(reference->pixels, AsDjpegOrder(ours));
        }
    }
}

TEST_F(ImvexJpegReference, CjpegStreamsDecodeToDjpegsPixels) {
    Codec grey = MakeCodec(8), colour = MakeCodec(32);
    Picture greyPicture(kW, kH, 1), colourPicture(kW, kH, 3);
    greyPicture.Fill(Pattern::Noise, 4);
    colourPicture.Fill(Pattern::Gradient, 4);
    const std::string greyInput = WritePnm("in.pgm", greyPicture);
    const std::string colourInput = WritePnm("in.ppm", colourPicture);
    // The BGR decode takes a null codec in these cases, while the other decodes get one of the
    // matching depth. The last field marks the case where djpeg yields one channel and our decoder
    // three.
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string input;
        JpegCodec* codec;
        DecodeCall decode;
        int outChannels;
        bool greyToRgb;
    } cases[] = {
        {"grey, whole", {"-grayscale"}, greyInput, grey.get(), Jpeg_DecodeWhole, 1, false},
        {"grey, as BGR", {"-grayscale"}, greyInput, nullptr, Jpeg_DecodeBGR, 3, true},
        {"1x1, BGRX", {"-sample", "1x1"}, colourInput, colour.get(), Jpeg_DecodeBGRX, 3, false},
        {"1x1, as BGR", {"-sample", "1x1"}, colourInput, nullptr, Jpeg_DecodeBGR, 3, false},
        {"2x2, BGRX", {"-sample", "2x2"}, colourInput, colour.get(), Jpeg_DecodeBGRX, 3, false},
        {"2x2, as BGR", {"-sample", "2x2"}, colourInput, nullptr, Jpeg_DecodeBGR, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = testsupport::HomeRoot() + "/theirs.jpg";
        std::vector<std::string> argv{*cjpeg_, "-quality", "80", "-outfile", output};
        // The case's options go in right after the program name, and the input file comes last:
        // cjpeg -sample 2x2 -quality 80 -outfile theirs.jpg in.ppm, with the paths shortened here.
        argv.insert(argv.begin() + 1, c.options.begin(), c.options.end());
        argv.push_back(c.input);
        ASSERT_EQ(testsupport::RunTool(argv).exitCode, 0);
        const auto reference = Djpeg(*djpeg_, output);
        ASSERT_TRUE(reference);
        const std::string text = testsupport::ReadFile(output);
        const Bytes jpeg(text.begin(), text.end());
        Picture ours(kW, kH, c.outChannels, 8);
        ASSERT_EQ(Decode(c.decode, c.codec, jpeg, ours), 1);
        // For the widened grey case the channel swap changes nothing when the three bytes are
        // equal, so a mismatch also reveals channels that differ from each other.
        EXPECT_EQ(AsDjpegOrder(ours), c.greyToRgb ? GreyAsRgb(reference->pixels) : reference->pixels);
        EXPECT_TRUE(ours.CanariesIntact());
    }
}

// What libjpeg reads of a stream's frame.
struct Frame {
    int components = 0;
    // Kept as plain arrays so that a whole frame can be compared with one expected list, in
    // component order.
    std::vector<std::array<int, 5>> sampling;  // h, v, quantisation, DC and AC Huffman tables
    bool jfif = false;
    bool adobe = false;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
};

// Reads headers only and decodes no pixels. The call stops after the first scan header, which is
// late enough for the Huffman table numbers, since these stand in the scan header and not in the
// frame header.
Frame ReadFrame(const Bytes& jpeg) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    // With TRUE, a stream that holds only tables is a fatal error, and the standard error manager
    // then ends the process.
    jpeg_read_header(&info, TRUE);
    Frame frame;
    frame.components = info.num_components;
    for (int i = 0; i < info.num_components; ++i)
        frame.sampling.push_back({info.comp_info[i].h_samp_factor, info.comp_info[i].v_samp_factor,
                                  info.comp_info[i].quant_tbl_no, info.comp_info[i].dc_tbl_no,
                                  info.comp_info[i].ac_tbl_no});
    frame.jfif = info.saw_JFIF_marker;
    frame.adobe = info.saw_Adobe_marker;
    frame.colorSpace = info.jpeg_color_space;
    // The component array belongs to the decompressor, so everything needed is copied into the
    // frame before this call releases it.
    jpeg_destroy_decompress(&info);
    return frame;
}

TEST(ImvexJpegStreams, LibjpegReadsTheStatedComponentsSamplingAndTables) {
    Codec grey = MakeCodec(8), colour = MakeCodec(32);
    Picture g(20, 10, 1), c(20, 10, 4);
    g.Fill(Pattern::Gradient);
    c.Fill(Pattern::AlphaRamp);
    const Frame greyFrame = ReadFrame(Encode(Jpeg_EncodeWhole, grey.get(), g, 75));
    EXPECT_EQ(greyFrame.components, 1);
    EXPECT_EQ(greyFrame.colorSpace, JCS_GRAYSCALE);

    const Frame three = ReadFrame(Encode(Jpeg_EncodeBGRX, colour.get(), c, 75));
    EXPECT_EQ(three.components, 3);
    EXPECT_EQ(three.colorSpace, JCS_YCbCr);
    EXPECT_TRUE(three.jfif);
    // Each row reads h, v, quantisation, DC, AC. All components are at full resolution; the first
    // uses tables 0 and the other two share tables 1.
    EXPECT_EQ(three.sampling, (std::vector<std::array<int, 5>>{{1, 1, 0, 0, 0}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}}));

    // Other decoders take the four-channel form for CMYK: no colour marker.
    const Frame four = ReadFrame(Encode(Jpeg_EncodeWhole, colour.get(), c, 75));
    EXPECT_EQ(four.components, 4);
    EXPECT_FALSE(four.jfif);
    EXPECT_FALSE(four.adobe);
    // The largest horizontal factor is 2, so in this 20 by 10 picture the first and last
    // components keep 20 by 10 samples and the middle two are halved to 10 by 10. The outer pair
    // shares tables 0.
    EXPECT_EQ(four.sampling,
              (std::vector<std::array<int, 5>>{{2, 1, 0, 0, 0}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {2, 1, 0, 0, 0}}));
}

}  // namespace
}  // namespace imvextest
