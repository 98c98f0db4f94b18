// Real H.264 for the tests, encoded with libx264 through libavcodec at test
// time: 320x240, 25 frames per second, no B-frames, a key frame every 10
// pictures. The pictures are noise moving by a pixel a frame, so that key
// frames are far larger than a data packet and the others small.
#pragma once

#include <vector>

#include "tests/outside/asfex/asf_test_files.h"

namespace asftest {

inline constexpr int kH264Width = 320;
inline constexpr int kH264Height = 240;
inline constexpr int kH264Gop = 10;

// The first `count` pictures (at most 100), encoded once per test program.
std::vector<Picture> H264Pictures(int count);

}  // namespace asftest
