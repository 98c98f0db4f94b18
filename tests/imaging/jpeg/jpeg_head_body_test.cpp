// Abbreviated streams: a head's tables at quality 100 and its size segment,
// bodies at any quality decoding to exactly the whole streams' pixels, and
// heads that a codec must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "tests/imaging/jpeg/jpeg_test_codec.h"

namespace imvextest {
namespace {

// The marker codes of a stream up to its first scan.
std::vector<uint8_t> MarkersBeforeScan(const Bytes& jpeg) {
    std::vector<uint8_t> markers;
    // Scanning begins after the two-byte start-of-image marker, so the first code stored is that
    // of the first segment.
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const uint8_t marker = jpeg[at + 1];
        markers.push_back(marker);
        // The start-of-scan code is stored before stopping because entropy-coded data follows that
        // segment; an end-of-image code also stops the walk, since it has no length field to step
        // over.
        if (marker == 0xDA || marker == 0xD9) break;
        // A segment's big-endian length counts its own two bytes but not the marker. A table
        // segment of length 0x0043, or 67, therefore moves the position by 69.
        at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    }
    return markers;
}

bool Has(const std::vector<uint8_t>& markers, uint8_t marker) {
    return std::find(markers.begin(), markers.end(), marker) != markers.end();
}

TEST(ImvexJpegHeadBody, BodiesAtAnyQualityDecodeLikeWholeStreamsAfterOneHead) {
    const struct {
        int bits, channels;
    } forms[] = {{8, 1}, {32, 4}};
    for (const auto& form : forms) {
        // The decoder gets its Huffman tables from the head alone, and the reference codec sees
        // nothing but whole streams, so neither can borrow state from the other or from the
        // encoder.
        Codec encoder = MakeCodec(form.bits), decoder = MakeCodec(form.bits), reference = MakeCodec(form.bits);
        const Bytes head = EncodeHead(encoder.get(), 61, 35);
        ASSERT_FALSE(head.empty());
        int32_t width = 0, height = 0;
        ASSERT_EQ(Jpeg_DecodeHead(decoder.get(), head.data(), int32_t(head.size()), &width, &height), 1);
        EXPECT_EQ(width, 61);
        EXPECT_EQ(height, 35);
        uint32_t seed = 1;
        // The head is read once, before this loop, and must serve four bodies in a row. The second
        // 100 follows 40, so quantisation tables left over from the coarser body would show up as
        // different pixels.
        for (int quality : {100, 75, 40, 100}) {
            SCOPED_TRACE(std::to_string(form.bits) + " bits q" + std::to_string(quality));
            Picture picture(61, 35, form.channels);
            // The seed runs from 1 to 4: qualities 100 and 40 get noise, 75 and the last 100 get
            // the alpha ramp.
            picture.Fill(seed % 2 ? Pattern::Noise : Pattern::AlphaRamp, seed);
            ++seed;
            const Bytes body = Encode(Jpeg_EncodeBody, encoder.get(), picture, quality);
            const Bytes whole = Encode(Jpeg_EncodeWhole, encoder.get(), picture, quality);
            ASSERT_FALSE(body.empty());
            const std::vector<uint8_t> markers = MarkersBeforeScan(body);
            EXPECT_FALSE(Has(markers, 0xC4)) << "a body leaves its Huffman tables to the head";
            EXPECT_TRUE(Has(markers, 0xDB)) << "a body carries its own quantisation tables";

            // Only the body's destination has 8 bytes of row padding. Packed pixels can still be
            // compared with the tight picture, and the canaries show whether the decoder wrote
            // into the padding.
            Picture fromBody(61, 35, form.channels, 8), fromWhole(61, 35, form.channels);
            ASSERT_EQ(Decode(Jpeg_DecodeBody, decoder.get(), body, fromBody), 1);
            ASSERT_EQ(Decode(Jpeg_DecodeWhole, reference.get(), whole, fromWhole), 1);
            EXPECT_EQ(fromBody.Packed(), fromWhole.Packed());
            EXPECT_TRUE(fromBody.CanariesIntact());
        }
    }
}

TEST(ImvexJpegHeadBody, TheHeadsQuantisationTablesAreAllOne) {
    for (int bits : {8, 32}) {
        Codec codec = MakeCodec(bits);
        const Bytes head = EncodeHead(codec.get(), 16, 16);
        ASSERT_FALSE(head.empty());
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        // The error manager must be in place before the create call, which can already report
        // errors through it. The standard one ends the process on a fatal error.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, head.data(), head.size());
        // Passing FALSE lets libjpeg return the tables-only result; with TRUE, a stream without an
        // image is a fatal error.
        EXPECT_EQ(jpeg_read_header(&info, FALSE), JPEG_HEADER_TABLES_ONLY);
        for (int table : {0, 1}) {
            ASSERT_NE(info.quant_tbl_ptrs[table], nullptr);
            // In libjpeg's scaling, quality 100 gives a factor of 0, so each entry becomes (base *
            // 0 + 50) / 100 = 0 and is raised to the minimum of 1.
            for (int i = 0; i < DCTSIZE2; ++i) EXPECT_EQ(info.quant_tbl_ptrs[table]->quantval[i], 1) << bits;
        }
        jpeg_destroy_decompress(&info);
    }
}

Bytes ForeignTablesOnly() {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer and size 0 makes libjpeg allocate the output itself. Both
    // variables are filled in when the tables have been written.
    jpeg_mem_dest(&info, &buffer, &size);
    info.in_color_space = JCS_GRAYSCALE;
    info.input_components = 1;
    // The defaults depend on the input colour space, so that has to be set first.
    jpeg_set_defaults(&info);
    jpeg_write_tables(&info);
    Bytes bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // Destroying the compressor does not release the memory destination's buffer; it belongs to
    // the caller and is freed once its bytes have been copied.
    free(buffer);
    return bytes;
}

TEST(ImvexJpegHeadBody, AHeadIsTakenOnlyByACodecOfItsDepth) {
    Codec grey = MakeCodec(8), colour = MakeCodec(32);
    Picture greyPicture(24, 20, 1);
    greyPicture.Fill(Pattern::Gradient);
    const struct {
        const char* what;
        JpegCodec* reader;
        Bytes stream;
        int32_t expected, width, height;
    } cases[] = {
        {"grey head on the 8-bit codec", grey.get(), EncodeHead(grey.get(), 24, 20), 1, 24, 20},
        {"grey head on the 32-bit codec", colour.get(), EncodeHead(grey.get(), 24, 20), 0, 0, 0},
        {"four-channel head on the 8-bit codec", grey.get(), EncodeHead(colour.get(), 24, 20), 0, 0, 0},
        {"tables without our segment", grey.get(), ForeignTablesOnly(), 0, 0, 0},
        {"a whole grey stream gives its frame size", grey.get(), Encode(Jpeg_EncodeWhole, grey.get(), greyPicture, 80),
         1, 24, 20},
    };
    for (const auto& c : cases) {
        // The value -7 is no possible size, so finding it afterwards proves that a refused head
        // left both outputs alone. Accepted streams must replace it with 24 and 20.
        int32_t width = -7, height = -7;
        ASSERT_FALSE(c.stream.empty()) << c.what;
        EXPECT_EQ(Jpeg_DecodeHead(c.reader, c.stream.data(), int32_t(c.stream.size()), &width, &height), c.expected)
            << c.what;
        EXPECT_EQ(width, c.expected ? c.width : -7) << c.what;
        EXPECT_EQ(height, c.expected ? c.height : -7) << c.what;
    }
}

}  // namespace
}  // namespace imvextest
