// The fixture of the conversion tests: conversion handles closed after each
// test, the callback's calls recorded, and converted files read back through
// libavformat (pictures decoded to their frame numbers, packet times).
#pragma once

#include <QImage>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "outside/zentho/include/avplay.h"
#include "outside/zentho/read/channel_reader.h"
#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {

inline constexpr int kUnset = -7;

// The group cut to its first `count` positions.
PlaybackGroup FirstPositions(const PlaybackGroup& group, int count);
// The channel at `position` alone.
PlaybackGroup OnePosition(const PlaybackGroup& group, int position);

// The recorder files at `paths`, one a position, read through avsrc_multi.
PlaybackGroup RecorderGroup(const std::vector<std::string>& paths);

// Every frame of a recorder file as the engine reads it through avsrc_multi;
// fails the test when the file does not read to its end.
void ReadRecorderFile(const std::string& path,
                      const std::function<void(const zentho::ChannelReader&, const zentho::MediaFrame&)>& visit);

// The folder converted files go to, made when missing, ending in '/'.
std::string OutputFolder();
bool Exists(const std::string& path);
std::string Bytes(const std::string& path);

// Every picture of the file's video, in order, decoded with the track's own
// configuration, at its size.
void ForEachPicture(const std::string& path, const std::function<void(const QImage&)>& visit);
// The frame numbers of those pictures.
std::vector<int> DecodedNumbers(const std::string& path);
// The times of the file's video packets in ms (their decoding times where
// the container tells no other), in file order.
std::vector<int64_t> VideoPacketTimesMs(const std::string& path);
// The bytes of the file's video packets, in file order.
std::vector<std::string> VideoPackets(const std::string& path);

// What a conversion told its callback, in order.
struct Calls {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> seen;
    std::atomic<bool> slow{false};             // each progress call takes 20 ms
    std::atomic<int> handle{0};                // stopped from the callback when set
    int (*stop)(int) = AVPLAY_StopConvert;     // how: the stop call of the handle's kind
    std::atomic<int> stopFromCallback{kUnset};
    std::atomic<bool> stopReturned{false};
    std::atomic<bool> calledAfterStop{false};

    static void Callback(int state, int value, void* context);
    // Waits for the end call (or any call when `anyCall`); false after 30 s.
    bool WaitFor(bool anyCall = false);
    std::vector<std::pair<int, int>> Seen();
};

class ConvertTest : public PlaybackTest {
protected:
    // AVPLAY_OpenConvert's status; the handle is closed at the end of the test.
    int OpenConvert(const PlaybackGroup& group, int* handle, const std::vector<std::string>& keys = {},
                    int widths[16] = nullptr, int heights[16] = nullptr, int maxIFrame = 25);
    // The group's first channel alone, reporting to `calls`.
    int OpenOneChannel(Calls& calls);
    // Converts [startMs, endMs] of an opened handle into `output` and waits
    // for the end; the calls seen.
    std::vector<std::pair<int, int>> ConvertAndWait(int handle, int startMs, int endMs, const std::string& output);
    // Combines channel 0 of each recorder file into `output`; the end call
    // seen.
    static std::pair<int, int> CombineRecorderFiles(const std::vector<std::string>& sources, const std::string& output);
    void TearDown() override;

private:
    std::vector<int> opened_;
};

}  // namespace playbacktest
