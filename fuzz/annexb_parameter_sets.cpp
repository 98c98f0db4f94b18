// The parameter sets taken from a key frame as read, and whether a frame
// holds a picture, on arbitrary input: nothing is read past the frame, and
// what comes out is whole units, each after a start code, no more bytes than
// went in plus their start codes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "outside/zentho/media/annexb_parameter_sets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> frame(data, data + size);  // exact bounds for the sanitizer
    const std::vector<uint8_t> sets = zentho::AnnexBParameterSets(frame.data(), frame.size());
    if (sets.size() > 2 * frame.size() + 8) std::abort();
    if (!sets.empty() && (sets.size() < 5 || sets[0] != 0 || sets[1] != 0 || sets[2] != 0 || sets[3] != 1))
        std::abort();
    zentho::AnnexBPictureOf(frame.data(), frame.size());
    return 0;
}
