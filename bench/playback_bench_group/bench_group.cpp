#include "bench/playback_bench_group/bench_group.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "outside/zentho/play_open_param.h"
#include "platform/core/atomic_file.h"
#include "tests/fixtures/playback_group/playback_group.h"

namespace playbackbench {
namespace {

// Names the shape, so that a group of another shape is never taken for it.
constexpr char kGroupFolder[] = "d1-16ch-500f-gop50-textured/";
// Written last: a group without it was cut short and is written again.
constexpr char kManifestName[] = "group.txt";
constexpr char kManifestHead[] = "playback bench group 1";

bool IsFile(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

void SetPath(BenchGroup& group, int position, const std::string& path) {
    if (path.size() >= sizeof group.paths[0]) throw std::runtime_error("path too long: " + path);
    strcpy(group.paths[position], path.c_str());
}

// Manifest: the head line, "<duration ms> <frames> <module file>", then one
// "<channel> <path>" line per position.
std::string Manifest(const BenchGroup& group) {
    std::ostringstream text;
    text << kManifestHead << '\n'
         << group.durationMs << ' ' << group.frameCount << ' ' << zentho::ModuleNameOf(group.param) << '\n';
    for (int position = 0; position < kGroupChannels; ++position)
        text << group.channels[position] << ' ' << group.paths[position] << '\n';
    return text.str();
}

bool ReadManifest(const std::string& path, BenchGroup& group) {
    std::ifstream file(path);
    std::string head;
    if (!std::getline(file, head) || head != kManifestHead) return false;
    std::string module;
    if (!(file >> group.durationMs >> group.frameCount >> module)) return false;
    if (group.frameCount != kGroupFrames || module.size() > zentho::kMaxModuleNameLength) return false;
    zentho::WriteModuleName(group.param, module);
    for (int position = 0; position < kGroupChannels; ++position) {
        std::string recording;
        if (!(file >> group.channels[position]) || !std::getline(file >> std::ws, recording)) return false;
        if (recording.size() >= sizeof group.paths[0] || !IsFile(recording.c_str())) return false;
        SetPath(group, position, recording);
    }
    return true;
}

BenchGroup WriteGroup(const std::string& folder, const std::string& manifestPath) {
    playbacktest::GroupOptions options;
    options.count = kGroupChannels;
    options.width = kGroupWidth;
    options.height = kGroupHeight;
    options.gop = kGroupGop;
    options.frameCount = kGroupFrames;
    options.staggeredStarts = false;
    options.textured = true;
    const playbacktest::PlaybackGroup written = playbacktest::WritePlaybackGroup(folder, options);

    BenchGroup group;
    group.param = written.param;
    group.durationMs = written.durationMs;
    group.frameCount = kGroupFrames;
    for (int position = 0; position < kGroupChannels; ++position) {
        group.channels[position] = written.channels[position];
        SetPath(group, position, written.paths[position]);
    }
    if (!core::ReplaceFileAtomically(manifestPath, Manifest(group)))
        throw std::runtime_error("cannot write " + manifestPath);
    return group;
}

}  // namespace

BenchGroup LoadOrWriteBenchGroup(const std::string& cacheFolder) {
    const std::string folder =
        (cacheFolder.empty() || cacheFolder.back() == '/' ? cacheFolder : cacheFolder + '/') + kGroupFolder;
    const std::string manifestPath = folder + kManifestName;
    BenchGroup group;
    if (ReadManifest(manifestPath, group)) return group;
    return WriteGroup(folder, manifestPath);
}

}  // namespace playbackbench
