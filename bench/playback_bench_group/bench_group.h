// The D1 group the playback benchmarks play: 16 channels of 704x576 at 25
// pictures a second, a key frame every 50, all starting together, textured
// to a recorder's bit rate so that decoding costs what it does there. It is
// written once into a cache folder and found there by later runs, so only the
// first run encodes; a 4-channel case plays its first four channels.
#pragma once

#include <string>

#include "outside/zentho/include/avplay.h"

namespace playbackbench {

inline constexpr int kGroupChannels = 16;
inline constexpr int kGroupWidth = 704;
inline constexpr int kGroupHeight = 576;
inline constexpr int kGroupGop = 50;
inline constexpr int kGroupFrames = 500;  // 20 s per channel
inline constexpr int kFrameIntervalMs = 40;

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
BenchGroup LoadOrWriteBenchGroup(const std::string& cacheFolder);

}  // namespace playbackbench
