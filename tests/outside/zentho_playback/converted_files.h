// What the conversion and combining tests share: their output folder, the
// files written read back through libavformat, and the calls a job made to
// its progress callback.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace playbacktest {

// Made under the test home when missing; ends in '/'.
std::string OutputFolder();
bool Exists(const std::string& path);
std::string Bytes(const std::string& path);

// The frame numbers of every picture of the file's video, in order, decoded
// with the track's own configuration.
std::vector<int> DecodedNumbers(const std::string& path);
// The times of the file's video packets in ms (their decoding times where
// the container tells no other), in file order.
std::vector<int64_t> VideoPacketTimesMs(const std::string& path);
// The bytes of the file's video packets, in file order.
std::vector<std::string> VideoPackets(const std::string& path);

// What a job told its callback, in order.
struct Calls {
    static constexpr int kUnset = -7;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> seen;
    std::atomic<bool> slow{false};             // each progress call takes 20 ms
    std::atomic<int> handle{0};                // stopped from the callback when set
    int (*stop)(int) = nullptr;                // how: the stop call of the handle's kind
    std::atomic<int> stopFromCallback{kUnset};
    std::atomic<bool> stopReturned{false};
    std::atomic<bool> calledAfterStop{false};

    static void Callback(int state, int value, void* context);
    // Waits for the end call (or any call when `anyCall`); false after 30 s.
    bool WaitFor(bool anyCall = false);
    std::vector<std::pair<int, int>> Seen();
};

}  // namespace playbacktest
