// The reference programs the imaging tests compare with (libjpeg-turbo's
// cjpeg and djpeg, ImageMagick's convert) and the plain image files they
// read and write.
#pragma once

#include <optional>
#include <string>

#include "tests/imaging/jpeg/jpeg_test_codec.h"

namespace imvextest {

// A PGM (1 channel) or PPM (3 channels, R G B) image.
struct PnmImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    Bytes pixels;
};

// The program's path when it is there, else nothing. convert must name
// ImageMagick: another program of that name may come first on PATH.
std::optional<std::string> FindCjpeg();
std::optional<std::string> FindDjpeg();
std::optional<std::string> FindImageMagick();

// Writes the picture's 1 channel as PGM, or bytes 2, 1, 0 of each pixel as PPM.
std::string WritePnm(const std::string& name, const Picture& picture);
std::optional<PnmImage> ReadPnm(const Bytes& bytes);

// djpeg's decode (integer DCT, its defaults) of a stream file.
std::optional<PnmImage> Djpeg(const std::string& djpeg, const std::string& jpegPath);

}  // namespace imvextest
