// Shared parts of the media tests: the modules of the test folder and
// recordings of numbered H.264 pictures in the test's home.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/zentho/host/loaded_module.h"
#include "outside/zentho/media/av_pointers.h"
#include "media_source/zidero.h"

namespace mediatest {

// A module of the test folder by stem ("avsrc_test", "avsrc_test_basic");
// loaded once per test program.
zentho::LoadedModule& Module(const char* stem = "avsrc_test");

inline constexpr uint64_t kFrameUs = 40000;  // 25 frames a second

struct RecordingOptions {
    int firstNumber = 0;  // the numbered picture the file starts with
    int count = 75;       // pictures; key frames where the number is a multiple of 25
    uint64_t firstPts = 5000000;
    int infoEvery = 0;     // an information frame after every n-th picture; 0 none
    int gpsValidFrom = 0;  // pictures before it carry an invalid fix
    int cutInfoAt = -1;    // the information frame after this picture is cut short of its fix
    std::string key{};     // protects the file
};

// The pts of picture `number` of a recording made with `options`.
uint64_t PtsOf(const RecordingOptions& options, int number);
// The position fix an information frame after picture `number` carries.
ZIDERO_GPS_INFO FixOf(int number, bool valid);

// Writes a recording of channel 0 into <home>/media/<name>/; its path.
std::string WriteRecording(const std::string& name, const RecordingOptions& options = {});

// The encoded numbered pictures (352x288, GOP 25) as packets with pts = number.
zentho::AVPacketPtr PacketOf(int number);

// The frame number a decoded picture carries; -1 when none.
int NumberOf(const AVFrame& picture);

// The names in `folder` (no "." and "..").
std::vector<std::string> FolderEntries(const std::string& folder);

// A fresh folder under the test home, with its trailing '/'.
std::string FreshFolder(const std::string& name);

}  // namespace mediatest
