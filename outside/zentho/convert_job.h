// The conversion of one time slot of a channel group into one file, on a
// job thread of its own over readers of its own.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outside/zentho/channel_reader.h"
#include "outside/zentho/group_timeline.h"
#include "outside/zentho/include/avplay.h"
#include "outside/zentho/output_file.h"

namespace zentho {

struct ConvertOpenRequest {
    const char (*paths)[260] = nullptr;
    const int* channels = nullptr;
    int count = 0;
    int soundIndex = -1;
    const ZIDERO_KEY* keys = nullptr;
    int keyCount = 0;
    int maxIFrame = 250;
};

struct ConvertRange {
    int startMs = 0;
    int endMs = 0;
    std::string path;
    int frameGapLimitUs = 0;  // 0 keeps the timing
    bool description = false;  // "<output base>.txt" beside the output
};

class ConvertJob {
public:
    // Opens every channel (checkKey 1): 0 opened, 1 a channel failed, 2
    // protected and no key fits; nothing is kept unless all open. Fills
    // widths[i], heights[i] from each channel's first key frame, 0 past the
    // count.
    static int Open(LoadedModule& module, const ConvertOpenRequest& request, int widths[16], int heights[16],
                    std::shared_ptr<ConvertJob>& out);
    ~ConvertJob();

    void SetToolTip(std::string text);
    void SetUserName(std::string text);
    void SetCallback(void* context, AVPLAY_PROGRESS_CALLBACK callback);
    // Any channel adjusted: the slot needs re-encoding.
    void SetColourAdjusted(bool adjusted);

    // Starts the job thread: 0 started, 1 refused (running, bad range,
    // unknown extension, missing folder, output is an input, or a kind of
    // output not available).
    int Start(const ConvertRange& range);
    // Cancels and joins; no callback runs once it returns. The temporary
    // file of a cancelled job is gone.
    void Stop();
    // True on the job thread (its callbacks).
    bool OnOwnThread() const;

private:
    ConvertJob(std::vector<std::unique_ptr<ChannelReader>> readers, std::vector<std::string> paths,
               std::vector<int> channels, int soundIndex);
    // Writes the description of a finished output under its temporary name.
    bool WriteDescription(const ConvertRange& range, int64_t endUs, OutputFile& file);
    void Run(ConvertRange range, int64_t endUs);
    bool CopyChannel(const ConvertRange& range, int64_t endUs);
    void Report(int state, int value);

    std::vector<std::unique_ptr<ChannelReader>> readers_;
    std::vector<std::string> paths_;
    std::vector<int> channels_;
    int soundIndex_;  // -1: no sound in the output
    GroupTimeline timeline_;

    std::mutex settingsMutex_;
    std::string toolTip_;
    std::string userName_;
    void* context_ = nullptr;
    AVPLAY_PROGRESS_CALLBACK callback_ = nullptr;
    bool colourAdjusted_ = false;

    std::mutex controlMutex_;  // Start and Stop
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<std::thread::id> jobThread_{};  // while Run runs
};

}  // namespace zentho
