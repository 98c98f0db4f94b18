/*
 * Finds a group of recordings through its manifest, or writes the recordings and then the
 * manifest. Reading checks the manifest against the wanted shape and the files on disk, and any
 * mismatch counts as no group at all, which leads to a full rewrite. Writer and reader must agree
 * on the manifest's layout, line by line.
 */
#include "bench/playback_bench_group/bench_group.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "outside/zentho/host/play_open_param.h"
#include "platform/core/atomic_file.h"
#include "tests/fixtures/playback_group/playback_group.h"

namespace playbackbench {
namespace {

// Written last: a group without it was cut short and is written again.
constexpr char kManifestName[] = "group.txt";
// Compared as a whole line, so changing this text makes every group already cached be written
// again.
constexpr char kManifestHead[] = "playback bench group 1";

bool IsFile(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

void SetPath(BenchGroup& group, int position, const std::string& path) {
    // The array holds 260 bytes including the terminator, so 259 is the longest path that strcpy
    // can copy here.
    if (path.size() >= sizeof group.paths[0]) throw std::runtime_error("path too long: " + path);
    strcpy(group.paths[position], path.c_str());
}

// Manifest: the head line, "<duration ms> <frames> <module file>", then one
// "<channel> <path>" line per position.
std::string Manifest(const BenchGroup& group, const BenchShape& shape) {
    std::ostringstream text;
    text << kManifestHead << '\n'
         << group.durationMs << ' ' << group.frameCount << ' ' << zentho::ModuleNameOf(group.param) << '\n';
    for (int position = 0; position < shape.channels; ++position)
        text << group.channels[position] << ' ' << group.paths[position] << '\n';
    return text.str();
}

// May leave `group` partly filled when it returns false, so the caller must not use it then.
bool ReadManifest(const std::string& path, const BenchShape& shape, BenchGroup& group) {
    std::ifstream file(path);
    std::string head;
    if (!std::getline(file, head) || head != kManifestHead) return false;
    std::string module;
    if (!(file >> group.durationMs >> group.frameCount >> module)) return false;
    // The name is checked before it is stored, and a different frame count means that the cached
    // recordings do not fit the shape.
    if (group.frameCount != shape.frames || module.size() > zentho::kMaxModuleNameLength) return false;
    zentho::WriteModuleName(group.param, module);
    for (int position = 0; position < shape.channels; ++position) {
        std::string recording;
        // The path is the rest of the line, so it may contain spaces; std::ws drops the blank
        // after the channel number. A manifest with fewer lines than the shape has channels fails
        // here.
        if (!(file >> group.channels[position]) || !std::getline(file >> std::ws, recording)) return false;
        // An overlong path is turned down here, before SetPath would throw, so it leads to a
        // rewrite instead of an error.
        if (recording.size() >= sizeof group.paths[0] || !IsFile(recording.c_str())) return false;
        SetPath(group, position, recording);
    }
    return true;
}

BenchGroup WriteGroup(const std::string& folder, const std::string& manifestPath, const BenchShape& shape) {
    playbacktest::GroupOptions options;
    options.count = shape.channels;
    options.width = kGroupWidth;
    options.height = kGroupHeight;
    options.gop = kGroupGop;
    options.frameCount = shape.frames;
    options.staggeredStarts = false;
    options.textured = true;
    const playbacktest::PlaybackGroup written = playbacktest::WritePlaybackGroup(folder, options);

    BenchGroup group;
    group.param = written.param;
    group.durationMs = written.durationMs;
    group.frameCount = shape.frames;
    for (int position = 0; position < shape.channels; ++position) {
        group.channels[position] = written.channels[position];
        SetPath(group, position, written.paths[position]);
    }
    // Comes after the recordings, and replaces the manifest in one step, so a reader does not meet
    // half of one.
    if (!core::ReplaceFileAtomically(manifestPath, Manifest(group, shape)))
        throw std::runtime_error("cannot write " + manifestPath);
    return group;
}

}  // namespace

BenchGroup LoadOrWriteBenchGroup(const std::string& cacheFolder, const BenchShape& shape) {
    // Only the cache folder gets a slash added. The shape's folder has to end in its own for the
    // manifest to lie inside it: "cache" and "d1/" give "cache/d1/group.txt".
    const std::string folder =
        (cacheFolder.empty() || cacheFolder.back() == '/' ? cacheFolder : cacheFolder + '/') + shape.folder;
    const std::string manifestPath = folder + kManifestName;
    BenchGroup group;
    if (ReadManifest(manifestPath, shape, group)) return group;
    return WriteGroup(folder, manifestPath, shape);
}

}  // namespace playbackbench
