/*
 * Walks an H.264 Annex B byte stream from start code to start code and judges each unit by the
 * type in its first byte. One function collects the parameter sets, the other tells what kind of
 * picture the data holds; both step with PastStartCode.
 */
#include "outside/zentho/media/annexb_parameter_sets.h"

namespace zentho {

namespace {

// The index just past the next 00 00 01 at or after `from`; `size` when none.
size_t PastStartCode(const uint8_t* data, size_t size, size_t from) {
    // The bound keeps data[i + 2] inside the buffer. A four-byte start code matches at its last
    // three bytes.
    for (size_t i = from; i + 3 <= size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i + 3;
    return size;
}

}  // namespace

std::vector<uint8_t> AnnexBParameterSets(const uint8_t* data, size_t size) {
    std::vector<uint8_t> sets;
    if (!data) return sets;
    bool sps = false;
    bool pps = false;
    size_t begin = PastStartCode(data, size, 0);
    while (begin < size) {
        const size_t next = PastStartCode(data, size, begin);
        // The unit ends before the next start code and the zeros leading it.
        size_t end = next == size ? size : next - 3;
        while (end > begin && data[end - 1] == 0) --end;
        // The low five bits are the unit type: 0x67 gives 7, a sequence parameter set, and 0x68
        // gives 8, a picture parameter set.
        const int type = data[begin] & 0x1F;
        if ((type == 7 || type == 8) && end > begin) {
            static constexpr uint8_t kStartCode[] = {0, 0, 0, 1};
            sets.insert(sets.end(), kStartCode, kStartCode + 4);
            sets.insert(sets.end(), data + begin, data + end);
            (type == 7 ? sps : pps) = true;
        }
        begin = next;
    }
    // One kind without the other yields an empty result.
    if (!sps || !pps) sets.clear();
    return sets;
}

FramePicture AnnexBPictureOf(const uint8_t* data, size_t size) {
    if (!data) return FramePicture::Unknown;
    size_t begin = PastStartCode(data, size, 0);
    // No start code at all is Unknown, unlike None below, where units were found but no picture
    // slice.
    if (begin == size) return FramePicture::Unknown;
    for (; begin < size; begin = PastStartCode(data, size, begin)) {
        const int type = data[begin] & 0x1F;
        // The first slice decides, and other units are passed over: types 7, 8, 5 give Idr.
        if (type == 5) return FramePicture::Idr;
        if (type >= 1 && type <= 4) return FramePicture::Other;
    }
    return FramePicture::None;
}

}  // namespace zentho
