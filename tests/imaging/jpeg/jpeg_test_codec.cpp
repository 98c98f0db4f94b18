/*
 * Wraps the codec's pointer-and-length calls in vectors. An encoder's output is copied before
 * returning, so a stream survives the next encode on the same codec; a failed encode gives an
 * empty vector, while a decode passes on the call's own result.
 */
#include "tests/imaging/jpeg/jpeg_test_codec.h"

#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace imvextest {

Bytes Encode(EncodeCall call, JpegCodec* codec, const Picture& picture, int quality) {
    uint8_t* jpeg = nullptr;
    int32_t size = 0;
    if (call(codec, picture.Pixels(), picture.Pitch(), picture.Width(), picture.Height(), &jpeg, &size, quality) != 1)
        return {};
    return Bytes(jpeg, jpeg + size);
}

Bytes EncodeHead(JpegCodec* codec, int width, int height) {
    uint8_t* jpeg = nullptr;
    int32_t size = 0;
    // A head holds no pixels, so the source is null with pitch 0 and only the dimensions matter.
    if (Jpeg_EncodeHead(codec, nullptr, 0, width, height, &jpeg, &size) != 1) return {};
    return Bytes(jpeg, jpeg + size);
}

int32_t Decode(DecodeCall call, JpegCodec* codec, const Bytes& jpeg, Picture& into) {
    return call(codec, jpeg.data(), static_cast<int32_t>(jpeg.size()), into.Pixels(), into.Pitch(), into.Width(),
                into.Height());
}

std::string WriteTemporary(const std::string& name, const Bytes& bytes) {
    const std::string path = testsupport::HomeRoot() + "/" + name;
    testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

}  // namespace imvextest
