// The linear resize against ImageMagick's pixel-centred bilinear resize of
// raw files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "imaging/jpeg/imvex.h"
#include "tests/imaging/jpeg/reference_tools.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"

namespace imvextest {
namespace {

// Runs each case through both resizers and compares their packed bytes, allowing one level of
// difference per byte because the two may round differently. The cases cover enlarging, shrinking
// and a change of height alone, for 1 and 4 channels.
TEST(ImvexResizeReference, LinearResizeMatchesImageMagickWithinOne) {
    const auto convert = FindImageMagick();
    if (!convert) GTEST_SKIP() << "ImageMagick's convert is needed";
    const struct {
        int channels, srcW, srcH, dstW, dstH;
    } cases[] = {
        {1, 37, 23, 91, 57}, {1, 91, 57, 37, 23}, {1, 64, 48, 64, 17}, {4, 37, 23, 90, 41}, {4, 80, 60, 19, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels " + std::to_string(c.srcW) + "x" + std::to_string(c.srcH) +
                     " to " + std::to_string(c.dstW) + "x" + std::to_string(c.dstH));
        Picture src(c.srcW, c.srcH, c.channels, 4);
        // Seeding with the source width keeps the noise the same from run to run, so a failing
        // case can be repeated.
        src.Fill(Pattern::Noise, c.srcW);
        // ImageMagick weights colours by their alpha; opaque pixels keep that out.
        if (c.channels == 4)
            for (int y = 0; y < c.srcH; ++y)
                for (int x = 0; x < c.srcW; ++x) src.At(x, y, 3) = 255;
        // The raw file has no header and no pitch, so the 4 padding bytes of each row must go
        // first, or each row would start later than convert expects.
        const Bytes packed = src.Packed();
        const std::string format = c.channels == 1 ? "gray:" : "bgra:";
        const std::string in = WriteTemporary("resize_in.raw", packed);
        const std::string out = testsupport::HomeRoot() + "/resize_out.raw";
        const std::string size = std::to_string(c.srcW) + "x" + std::to_string(c.srcH);
        // The trailing "!" makes ImageMagick take the size as given. Without it the aspect ratio
        // would be kept, and 64x48 to 64x17 would come out about 23x17.
        const std::string target = std::to_string(c.dstW) + "x" + std::to_string(c.dstH) + "!";
        ASSERT_EQ(testsupport::RunTool({*convert, "-size", size, "-depth", "8", format + in, "-interpolate", "Bilinear",
                                        "-interpolative-resize", target, "-depth", "8", format + out})
                      .exitCode,
                  0);
        const std::string reference = testsupport::ReadFile(out);
        // Stops here on a short file, because the loop below indexes reference by positions in our
        // own output. For 90x41 with 4 channels that is 14760 bytes.
        ASSERT_EQ(reference.size(), size_t(c.dstW) * c.dstH * c.channels);

        Picture ours(c.dstW, c.dstH, c.channels, 12);
        ASSERT_EQ((c.channels == 1 ? Imvex_Resize8 : Imvex_Resize32)(src.Pixels(), src.Pitch(), c.srcW, c.srcH,
                                                                       ours.Pixels(), ours.Pitch(), c.dstW, c.dstH, 1),
                  1);
        const Bytes mine = ours.Packed();
        int worst = 0;
        // The reference bytes sit in a std::string, whose char may be signed. Without the uint8_t
        // cast a 200 could read as -56.
        for (size_t i = 0; i < mine.size(); ++i)
            worst = std::max(worst, std::abs(int(mine[i]) - int(uint8_t(reference[i]))));
        EXPECT_LE(worst, 1);
    }
}

}  // namespace
}  // namespace imvextest
