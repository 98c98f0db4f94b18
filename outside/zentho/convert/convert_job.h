// The conversion of one time slot of a channel group into one file, on a
// job thread of its own over readers of its own.
//
//   state    event                          next state  what is done
//   Idle     texts, callback, colour         Idle        kept for the next start
//   Idle     Start, range and output fit     Running     the job thread converts;
//                                                        progress (0, source ms)
//   Idle     Start refused                   Idle        1; no callback, no file
//   Idle     Stop                            Idle        nothing to cancel
//   Running  Start                           Running     1
//   Running  the output is complete          Idle        renamed to its name; end (1, 0)
//   Running  a read or write fails           Idle        temporary file removed; end (1, 1)
//   Running  Stop                            Idle        cancelled and joined, temporary
//                                                        file removed; no end call
//   any      Close                           Closed      as Stop, then the readers close
// Idle is where Open leaves the job, and where every run ends; a job may be
// started again. A run is Idle once its thread is done, just after the end
// call: a Start made at once from another thread may still be refused. Start, Stop and Close from the job's own thread (its
// callback) are refused with 1 and change nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "outside/zentho/convert/convert_output.h"
#include "outside/zentho/convert/job_thread.h"
#include "outside/zentho/convert/output_file.h"
#include "outside/zentho/include/avplay.h"
#include "outside/zentho/media/colour_tables.h"
#include "outside/zentho/read/channel_reader.h"
#include "outside/zentho/read/group_timeline.h"

namespace zentho {

struct ConvertOpenRequest {
    const char (*paths)[260] = nullptr;
    const int* channels = nullptr;
    int count = 0;
    int soundIndex = -1;
    const ZIDERO_KEY* keys = nullptr;
    int keyCount = 0;
    int maxIFrame = 250;  // kept when the caller gives none (≤ 0)
};

// The request of the C calls' arguments.
inline ConvertOpenRequest MakeConvertOpenRequest(const char (*paths)[260], const int* channels, int count,
                                                 int soundIndex, const ZIDERO_KEY* keys, int keyCount,
                                                 int maxIFrame) {
    ConvertOpenRequest request;
    request.paths = paths;
    request.channels = channels;
    request.count = count;
    request.soundIndex = soundIndex;
    request.keys = keys;
    request.keyCount = keyCount;
    if (maxIFrame > 0) request.maxIFrame = maxIFrame;
    return request;
}

// [startMs, endMs): a range of 10 s at 25 pictures a second writes 250. A
// copy starts at the key frame at or before the start.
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

    // The channel files, by position.
    const std::vector<std::string>& Paths() const { return paths_; }

    void SetToolTip(std::string text);
    void SetUserName(std::string text);
    void SetCallback(void* context, AVPLAY_PROGRESS_CALLBACK callback);
    // The colour of the channels at positions whose flag is 1 (the first
    // eight); an adjusted channel makes the slot go through re-encoding.
    void SetColour(const int flags[8], const ColourValues& values);

    // Starts the job thread: 0 started, 1 refused (running, bad range,
    // unknown extension, missing folder, output is an input, or a kind of
    // output the module or FFmpeg cannot write).
    int Start(const ConvertRange& range);
    // Cancels and joins; no callback runs once it returns. The temporary
    // file of a cancelled job is gone.
    void Stop();
    // True on the job thread (its callbacks).
    bool OnOwnThread() const { return job_.OnOwnThread(); }

    // The steps of a start, for jobs that convert several slots in a row on
    // a thread of their own. The checks of the range and the paths: 0 with
    // the end of the range clamped to the duration (µs), 1 refused. The kind
    // of output is checked by making it: Convert fails when it cannot be made.
    int Check(const ConvertRange& range, int64_t& endUs);
    // Converts on the calling thread, cancelled through and reporting
    // progress to `control`; true when the output is complete.
    bool Convert(const ConvertRange& range, int64_t endUs, JobThread& control);

private:
    ConvertJob(LoadedModule& module, std::vector<std::unique_ptr<ChannelReader>> readers,
               std::vector<std::string> paths, std::vector<int> channels, int soundIndex, int maxIFrame,
               int width, int height);
    // Pictures composed and encoded again rather than copied.
    bool NeedsEncoding() const;
    // The output of `path`'s kind under the temporary name, stopped with
    // `control`; null when no module or muxer writes it.
    std::unique_ptr<ConvertOutput> MakeOutput(const std::string& path, const std::string& temporaryPath,
                                              JobThread& control);
    // Writes the description of a finished output under its temporary name.
    bool WriteDescription(const ConvertRange& range, int64_t endUs, OutputFile& file);
    // Writes and completes the output; false also when something throws.
    bool Write(const ConvertRange& range, int64_t endUs, OutputFile& file, ConvertOutput& output,
               JobThread& control);
    bool WriteUnguarded(const ConvertRange& range, int64_t endUs, OutputFile& file, ConvertOutput& output,
                        JobThread& control);
    bool CopyChannel(const ConvertRange& range, int64_t endUs, ConvertOutput& output, JobThread& control);
    bool ComposeChannels(const ConvertRange& range, int64_t endUs, ConvertOutput& output, JobThread& control);

    LoadedModule& module_;
    std::vector<std::unique_ptr<ChannelReader>> readers_;
    std::vector<std::string> paths_;
    std::vector<int> channels_;
    int soundIndex_;  // -1: no sound in the output
    int maxIFrame_;   // the encoder's distance of key frames
    int width_;       // the first channel's pictures, the cells of a composed picture
    int height_;
    GroupTimeline timeline_;

    mutable std::mutex settingsMutex_;
    std::string toolTip_;
    std::string userName_;
    std::array<std::shared_ptr<const ColourTables>, 8> colour_{};  // null: as decoded

    JobThread job_;  // last: joined before the readers go
};

}  // namespace zentho
