// The D1 groups the benchmarks play and convert: channels of 704x576 at 25
// pictures a second, a key frame every 50, all starting together, textured
// to a recorder's bit rate so that decoding costs what it does there. Each is
// written once into a cache folder and found there by later runs, so only the
// first run encodes; the 4-channel case plays the wall's first four channels.
#pragma once

#include <string>

#include "outside/zentho/include/avplay.h"

namespace playbackbench {

inline constexpr int kGroupWidth = 704;
inline constexpr int kGroupHeight = 576;
inline constexpr int kGroupGop = 50;
inline constexpr int kFrameIntervalMs = 40;

// How many channels of how many pictures a cached group holds; the folder
// names the shape, so that a group of another shape is never taken for it.
struct BenchShape {
    const char* folder;
    int channels;
    int frames;
};
// The wall the playback benchmark plays: 16 channels of 20 s.
inline constexpr BenchShape kWallShape{"d1-16ch-500f-gop50-textured/", 16, 500};
// The channel the conversion benchmark converts: 5 minutes.
inline constexpr BenchShape kLongChannelShape{"d1-1ch-7500f-gop50-textured/", 1, 7500};

struct BenchGroup {
    char paths[16][260]{};
    int channels[16]{};
    PlayOpenParam param{};
    int durationMs = 0;
    int frameCount = 0;  // per channel
};

// The group in `cacheFolder`, written there first when it is missing or
// incomplete. Throws std::runtime_error when it can be neither found nor
// written.
BenchGroup LoadOrWriteBenchGroup(const std::string& cacheFolder, const BenchShape& shape = kWallShape);

}  // namespace playbackbench
