// Channel files of several groups joined into one file per channel
// position: the channel at position q of every group that has one, in the
// order the groups were added, with continuous time stamps. Packets are
// copied when every part shares its picture size and parameter sets; else
// every part is decoded and encoded again at the first part's size. A
// ".264" output, and an ".avi" one the module's writer takes, is a recorder
// file written by the first group's module, as a single conversion writes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "outside/zentho/convert/convert_output.h"
#include "outside/zentho/convert/job_thread.h"
#include "outside/zentho/convert/output_file.h"
#include "outside/zentho/convert/picture_count.h"
#include "outside/zentho/read/channel_reader.h"
#include "outside/zentho/read/group_timeline.h"

namespace zentho {

class CombineJob {
public:
    ~CombineJob();

    // Opens every channel of a group and appends it: 0 added; 1 (also while
    // the job runs) or 2 protected and no key fits; nothing added then.
    int Add(LoadedModule& module, const char (*paths)[260], const int* channels, int count, const ZIDERO_KEY* keys,
            int keyCount);
    void SetCallback(void* context, AVPLAY_PROGRESS_CALLBACK callback) { job_.SetCallback(context, callback); }

    // outputs[q] for each position q below the first group's count; an
    // empty one is skipped. 0 started; 1 refused with nothing written:
    // running, no group or no output, two equal outputs, an output that is
    // an input, a missing folder, a part without a key frame, or a kind of
    // output neither the module's writer nor FFmpeg writes.
    int Start(const std::vector<std::string>& outputs);
    // Cancels and joins; no callback runs once it returns, and the output
    // being written is gone (finished ones stay).
    void Stop() { job_.Stop(); }
    bool OnOwnThread() const { return job_.OnOwnThread(); }

private:
    struct Group {
        LoadedModule* module = nullptr;  // that read it
        std::vector<std::unique_ptr<ChannelReader>> readers;
        std::vector<std::string> paths;
        GroupTimeline timeline;
    };
    struct Part {
        ChannelReader* reader = nullptr;
        const GroupTimeline* timeline = nullptr;  // of the part's group
        int position = 0;                          // in its group
        int64_t durationUs = 0;
    };
    // How a part's file begins: its first key frame, what it decodes to, and
    // its first sound frame within kSoundReadAhead frames of it.
    struct PartHead {
        uint64_t keyPts = 0;
        VideoTrack track;
        std::vector<uint8_t> firstSound;  // as read; tells the G.726 rate
    };
    struct Output {
        std::string path;
        std::vector<Part> parts;
        std::vector<PartHead> heads;  // one per part
        bool copy = false;            // packets copied rather than encoded again
        std::unique_ptr<OutputFile> file;
        std::unique_ptr<ConvertOutput> out;  // closed before its file goes
    };
    // The pictures of the part being read: every one from its first key
    // frame to the end of its data, and those written of them.
    struct PartPictures {
        PictureRange range;
        PictureCount count;

        void Written(int64_t groupUs) { count.Written(range, groupUs); }
    };
    class Progress;

    static bool ReadPartHead(ChannelReader& reader, PartHead& head);
    // Reads the parts' heads and makes the output under its temporary name;
    // false when a part has no key frame or nothing writes the output's kind.
    bool Prepare(Output& output) const;
    // Where the output begins on its first part's group time line.
    static int64_t OutputStartGroupUs(const Output& output);
    // Writes and completes the output, then lets go of it (a file not
    // complete is removed).
    bool Write(Output& output, Progress& progress);
    bool WriteUnguarded(const Output& output, Progress& progress);
    // Reads each part from its first key frame on, times running on across
    // the parts: onVideo(frame, µs, group µs) for each picture, onExtra(frame,
    // µs) for each sound frame and, when the output takes them, each
    // information frame of a part that is its group's master; partEnded()
    // after each part; false when a step fails, on a cancel, or when a part's
    // pictures were not all written (`pictures`, which the steps tell of
    // each picture written, WholeRange).
    template <typename OnVideo, typename OnExtra>
    bool ReadParts(const Output& output, Progress& progress, PartPictures& pictures, OnVideo onVideo,
                   OnExtra onExtra, const std::function<bool()>& partEnded = nullptr);
    bool EncodeParts(const Output& output, Progress& progress);

    std::mutex mutex_;  // the groups, Add and Start
    std::vector<Group> groups_;
    JobThread job_;  // last: joined before the readers go
};

}  // namespace zentho
