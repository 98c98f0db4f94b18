// Bad input and bad arguments: each call gives 0, writes nothing around its
// destination, leaves its out arguments alone and prints nothing.
#include <gtest/gtest.h>

#include <functional>

#include "tests/imaging/jpeg/jpeg_test_codec.h"
#include "tests/imaging/jpeg/stderr_capture.h"

namespace imvextest {
namespace {

// A valid stream together with what it takes to decode it: the bits for MakeCodec, the call to use
// and the channels of the output picture.
struct Stream {
    const char* name;
    int bits;
    DecodeCall decode;
    int outChannels;
    Bytes bytes;
};

// Covers both bit depths and each pairing of encoder and decoder that the corruption test needs.
// Jpeg_EncodeBGRX turns a four-channel picture into a three-channel stream, and Jpeg_DecodeBGR is
// given both a three-channel and a four-channel one.
std::vector<Stream> ValidStreams() {
    Codec grey = MakeCodec(8), colour = MakeCodec(32);
    Picture g(40, 24, 1), c(40, 24, 4);
    g.Fill(Pattern::Noise, 5);
    c.Fill(Pattern::Noise, 6);
    return {
        {"grey whole", 8, Jpeg_DecodeWhole, 1, Encode(Jpeg_EncodeWhole, grey.get(), g, 80)},
        {"four-channel whole", 32, Jpeg_DecodeWhole, 4, Encode(Jpeg_EncodeWhole, colour.get(), c, 80)},
        {"three-channel", 32, Jpeg_DecodeBGRX, 3, Encode(Jpeg_EncodeBGRX, colour.get(), c, 80)},
        {"three-channel as BGR", 32, Jpeg_DecodeBGR, 3, Encode(Jpeg_EncodeBGRX, colour.get(), c, 80)},
        {"four-channel as BGR", 32, Jpeg_DecodeBGR, 3, Encode(Jpeg_EncodeWhole, colour.get(), c, 80)},
    };
}

// Offset of the first byte after the SOS segment.
size_t ScanStart(const Bytes& jpeg) {
    // Starts behind the two SOI bytes and hops from segment to segment. The big-endian length
    // counts its own two bytes but not the marker, so a segment at offset 2 with length 16 is
    // followed by one at 20. Without an SOS segment the result is the stream's size.
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const size_t length = jpeg[at + 2] << 8 | jpeg[at + 3];
        if (jpeg[at + 1] == 0xDA) return at + 2 + length;
        at += 2 + length;
    }
    return jpeg.size();
}

// A plain search for the first such byte pair, not a walk over segments. It gives the stream's
// size when the marker is absent, so callers that index from the result need a stream that has it.
size_t FindMarker(const Bytes& jpeg, uint8_t marker) {
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
    return jpeg.size();
}

TEST(ImvexJpegFailures, CutAndCorruptStreamsAreRefusedQuietly) {
    // Created before any codec work, so that whatever the decoder prints during the test is caught
    // and can be compared with the empty text at the end.
    StderrCapture stderrText;
    for (const Stream& stream : ValidStreams()) {
        // The edits below index into the bytes unchecked, so an empty stream has to stop the test
        // here.
        ASSERT_FALSE(stream.bytes.empty()) << stream.name;
        Codec codec = MakeCodec(stream.bits);
        std::vector<std::pair<std::string, Bytes>> bad;
        // Ten cuts spread evenly over the stream, so that they fall in the headers as well as in
        // the scan data; a stream of 1100 bytes would be cut at 100, 200 and so on up to 1000.
        for (int i = 1; i <= 10; ++i) {
            const size_t cut = stream.bytes.size() * i / 11;
            bad.push_back({"cut at " + std::to_string(cut), Bytes(stream.bytes.begin(), stream.bytes.begin() + cut)});
        }
        bad.push_back({"without its last byte", Bytes(stream.bytes.begin(), stream.bytes.end() - 1)});
        Bytes noSoi = stream.bytes;
        noSoi[0] = noSoi[1] = 0;
        bad.push_back({"no SOI", noSoi});
        const size_t sof = FindMarker(stream.bytes, 0xC0);
        Bytes precision = stream.bytes;
        // Behind the SOF marker come two length bytes, then the precision at offset 4, height and
        // width in two bytes each, and the component count at offset 9.
        precision[sof + 4] = 12;
        bad.push_back({"12-bit precision", precision});
        Bytes noComponents = stream.bytes;
        noComponents[sof + 9] = 0;
        bad.push_back({"no components", noComponents});
        Bytes markersInData = stream.bytes;
        // The headers and the last two bytes, the EOI marker, stay intact, so only the
        // entropy-coded data is bad. In a JPEG stream a run of 0xFF is fill before a marker and
        // carries no image data.
        std::fill(markersInData.begin() + ScanStart(stream.bytes), markersInData.end() - 2, 0xFF);
        bad.push_back({"scan data of fill bytes", markersInData});
        Bytes badTable = stream.bytes;
        const size_t dht = FindMarker(stream.bytes, 0xC4);
        // Offset 4 holds the table's class and number, and the sixteen code counts start at offset
        // 5. This claims 255 codes of one bit, where at most two can exist.
        badTable[dht + 5] = 0xFF;  // a code count larger than the table
        bad.push_back({"broken Huffman table", badTable});

        for (const auto& [what, bytes] : bad) {
            Picture out(40, 24, stream.outChannels, 16);
            EXPECT_EQ(Decode(stream.decode, codec.get(), bytes, out), 0) << stream.name << ": " << what;
            // Only the surroundings of the picture are checked, since rows decoded before the
            // error was found may already have been written.
            EXPECT_TRUE(out.CanariesIntact()) << stream.name << ": " << what;
        }
    }
    EXPECT_EQ(stderrText.Text(), "");
}

TEST(ImvexJpegFailures, RefusedArgumentsGiveZeroAndTouchNothing) {
    StderrCapture stderrText;
    // A 16-bit codec can be created, but the coding calls below must each refuse it.
    Codec grey = MakeCodec(8), colour = MakeCodec(32), odd = MakeCodec(16);
    ASSERT_TRUE(odd);
    Picture g(40, 24, 1), c(40, 24, 4);
    g.Fill(Pattern::Noise, 1);
    c.Fill(Pattern::Noise, 2);
    const Bytes greyJpeg = Encode(Jpeg_EncodeWhole, grey.get(), g, 80);
    const Bytes colourJpeg = Encode(Jpeg_EncodeWhole, colour.get(), c, 80);
    const Bytes bgrJpeg = Encode(Jpeg_EncodeBGRX, colour.get(), c, 80);
    const Bytes head = EncodeHead(grey.get(), 40, 24);
    using Call = std::function<int32_t(Picture& out)>;
    // Builds a call to run later. A pitch of 0 stands for the output picture's own pitch. The
    // stream is captured by reference and must outlive the call; the codec pointer and the numbers
    // are copied.
    auto decode = [](DecodeCall call, JpegCodec* codec, const Bytes& jpeg, int width, int height, int pitch = 0) {
        return Call([=, &jpeg](Picture& out) {
            return call(codec, jpeg.data(), int32_t(jpeg.size()), out.Pixels(), pitch ? pitch : out.Pitch(), width, height);
        });
    };
    // Each case starts from a valid stream and spoils the arguments or pairs it with a decoder
    // that does not take it. The short pitches are 159 and 119, one byte less than 40 pixels need
    // at four and three channels.
    const struct {
        const char* what;
        int outChannels;
        Call call;
    } cases[] = {
        {"16-bit codec decodes nothing", 4, decode(Jpeg_DecodeWhole, odd.get(), colourJpeg, 40, 24)},
        {"16-bit codec BGRX", 3, decode(Jpeg_DecodeBGRX, odd.get(), bgrJpeg, 40, 24)},
        {"16-bit codec body", 1, decode(Jpeg_DecodeBody, odd.get(), greyJpeg, 40, 24)},
        {"wider than the stream", 1, decode(Jpeg_DecodeWhole, grey.get(), greyJpeg, 41, 24)},
        {"shorter than the stream", 4, decode(Jpeg_DecodeWhole, colour.get(), colourJpeg, 40, 23)},
        {"BGR of another size", 3, decode(Jpeg_DecodeBGR, nullptr, bgrJpeg, 39, 24)},
        {"pitch below the row", 4, decode(Jpeg_DecodeWhole, colour.get(), colourJpeg, 40, 24, 40 * 4 - 1)},
        {"BGR pitch below the row", 3, decode(Jpeg_DecodeBGR, nullptr, bgrJpeg, 40, 24, 40 * 3 - 1)},
        {"grey stream on the 32-bit codec", 4, decode(Jpeg_DecodeWhole, colour.get(), greyJpeg, 40, 24)},
        {"four-channel stream through BGRX", 3, decode(Jpeg_DecodeBGRX, colour.get(), colourJpeg, 40, 24)},
        {"three-channel stream through Whole", 4, decode(Jpeg_DecodeWhole, colour.get(), bgrJpeg, 40, 24)},
        {"a head is no image", 1, decode(Jpeg_DecodeWhole, grey.get(), head, 40, 24)},
        {"null codec", 1, decode(Jpeg_DecodeWhole, nullptr, greyJpeg, 40, 24)},
        {"null stream", 1, [&](Picture& out) { return Jpeg_DecodeWhole(grey.get(), nullptr, 100, out.Pixels(), out.Pitch(), 40, 24); }},
        {"empty stream", 3, [&](Picture& out) { return Jpeg_DecodeBGR(nullptr, greyJpeg.data(), 0, out.Pixels(), out.Pitch(), 40, 24); }},
        {"null pixels", 1, [&](Picture&) { return Jpeg_DecodeWhole(grey.get(), greyJpeg.data(), int32_t(greyJpeg.size()), nullptr, 40, 40, 24); }},
    };
    for (const auto& c : cases) {
        // The picture is 40 by 24 even where the call states another size, so the refusal must
        // come before the first pixel is written.
        Picture out(40, 24, c.outChannels, 8);
        EXPECT_EQ(c.call(out), 0) << c.what;
        EXPECT_TRUE(out.Untouched()) << c.what;
    }

    // Encoding: the out arguments keep what they held.
    uint8_t sentinel = 0;
    // The pointer and the size start with recognisable values, so one check after the whole run of
    // encoder calls shows whether any of them stored a result before failing.
    uint8_t* jpeg = &sentinel;
    int32_t size = -3;
    EXPECT_EQ(Jpeg_EncodeWhole(odd.get(), c.Pixels(), c.Pitch(), 40, 24, &jpeg, &size, 80), 0);
    EXPECT_EQ(Jpeg_EncodeHead(odd.get(), c.Pixels(), c.Pitch(), 40, 24, &jpeg, &size), 0);
    EXPECT_EQ(Jpeg_EncodeBGRX(odd.get(), c.Pixels(), c.Pitch(), 40, 24, &jpeg, &size, 80), 0);
    EXPECT_EQ(Jpeg_EncodeBody(odd.get(), c.Pixels(), c.Pitch(), 40, 24, &jpeg, &size, 80), 0);
    // The pitch is one byte less than the picture's own; the codec, pixels and size are all
    // acceptable.
    EXPECT_EQ(Jpeg_EncodeWhole(colour.get(), c.Pixels(), c.Pitch() - 1, 40, 24, &jpeg, &size, 80), 0);
    EXPECT_EQ(Jpeg_EncodeWhole(grey.get(), nullptr, 40, 40, 24, &jpeg, &size, 80), 0);
    EXPECT_EQ(Jpeg_EncodeWhole(grey.get(), g.Pixels(), g.Pitch(), 0, 24, &jpeg, &size, 80), 0);
    EXPECT_EQ(Jpeg_EncodeWhole(nullptr, g.Pixels(), g.Pitch(), 40, 24, &jpeg, &size, 80), 0);
    EXPECT_EQ(Jpeg_EncodeWhole(grey.get(), g.Pixels(), g.Pitch(), 40, 24, nullptr, &size, 80), 0);
    EXPECT_EQ(jpeg, &sentinel);
    EXPECT_EQ(size, -3);
    int32_t width = -1, height = -1;
    EXPECT_EQ(Jpeg_DecodeHead(odd.get(), head.data(), int32_t(head.size()), &width, &height), 0);
    EXPECT_EQ(Jpeg_DecodeHead(nullptr, head.data(), int32_t(head.size()), &width, &height), 0);
    // Only the first 3 bytes of an otherwise valid head are offered.
    EXPECT_EQ(Jpeg_DecodeHead(grey.get(), head.data(), 3, &width, &height), 0);
    EXPECT_EQ(width, -1);
    // Without a codec there is no buffer to report, and size must still hold the -3 from above.
    EXPECT_EQ(Jpeg_GetDecodeBuf(nullptr, &size), nullptr);
    EXPECT_EQ(size, -3);
    // Deleting a null codec must be harmless and silent.
    Delete_Jpeg_Codec(nullptr);
    EXPECT_EQ(stderrText.Text(), "");
}

// Noise at quality 100 hardly compresses, so 2048 by 2048 pixels, 16 MiB of input, give a stream
// too large for the work buffer. The encoder must report failure and leave the out arguments alone
// instead of returning a shortened stream.
TEST(ImvexJpegFailures, AStreamLargerThanTheWorkBufferIsRefused) {
    StderrCapture stderrText;
    Codec codec = MakeCodec(32);
    Picture noise(2048, 2048, 4);
    noise.Fill(Pattern::Noise, 8);
    uint8_t sentinel = 0;
    uint8_t* jpeg = &sentinel;
    int32_t size = -3;
    EXPECT_EQ(Jpeg_EncodeWhole(codec.get(), noise.Pixels(), noise.Pitch(), 2048, 2048, &jpeg, &size, 100), 0);
    EXPECT_EQ(jpeg, &sentinel);
    EXPECT_EQ(size, -3);
    // The codec still works afterwards.
    Picture small(16, 16, 4);
    small.Fill(Pattern::Gradient);
    // Uses the codec that has just failed, so an error must not leave it stuck in a half-finished
    // encode.
    EXPECT_FALSE(Encode(Jpeg_EncodeWhole, codec.get(), small, 90).empty());
    int32_t capacity = 0;
    EXPECT_NE(Jpeg_GetDecodeBuf(codec.get(), &capacity), nullptr);
    EXPECT_EQ(capacity, IMVEX_JPEG_WORK_SIZE);
    EXPECT_EQ(stderrText.Text(), "");
}

// Grey and colour codecs count toward the same limit of eight. The ninth request yields an empty
// Codec.
TEST(ImvexJpegFailures, EightCodecsLiveAtOnceAndADeletionFreesAPlace) {
    std::vector<Codec> codecs;
    for (int i = 0; i < 8; ++i) {
        codecs.push_back(MakeCodec(i % 2 ? 8 : 32));
        ASSERT_TRUE(codecs.back()) << i;
    }
    EXPECT_FALSE(MakeCodec(8));
    // Erasing destroys the fourth codec, not the newest, so a place freed in the middle must be
    // usable again. The rest are released with the vector, which leaves the places free for other
    // tests.
    codecs.erase(codecs.begin() + 3);
    EXPECT_TRUE(MakeCodec(32));
}

}  // namespace
}  // namespace imvextest
