/*
 * Joins recordings end to end, one output file per channel position, by copying the video packets
 * without encoding them again. Add opens a group of channel files, and Start plans which group
 * readers feed which output and hands the plan to the job thread. There Write first reads the head
 * of each part to see that the parts fit together, then copies their frames with times shifted to
 * follow the previous part. The plan holds plain pointers to the readers owned by the groups, so
 * groups must not change while the job runs.
 */
#include "outside/zentho/combine_job.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "foundation/helpers/log.h"
#include "outside/zentho/annexb_parameter_sets.h"
#include "outside/zentho/first_frame_picture.h"
#include "outside/zentho/group_readers.h"
#include "outside/zentho/muxer_output.h"
#include "outside/zentho/output_file.h"
#include "outside/zentho/reader_timeline.h"
#include "outside/zentho/sound_track.h"

namespace zentho {

namespace {

// How far past its first key frame a part is read for its first sound frame.
constexpr int kPartSoundLookAhead = 100;

// How a part's file begins: its first key frame and what it decodes to.
struct PartHead {
    // In microseconds; this time becomes the part's zero in the output, and frames before it are
    // dropped.
    uint64_t keyPts = 0;
    VideoTrack track;
    std::vector<uint8_t> firstSound;  // as read; tells an AVI the G.726 rate
};

// Fails when there is no key frame within the read limit, when that frame cannot be used, or when
// seeking fails. On success the reader is back at its beginning, where Write's copy loop expects
// it.
bool ReadPartHead(ChannelReader& reader, PartHead& head) {
    if (!reader.SeekBegin()) return false;
    bool keySeen = false;
    const bool sounding = reader.Audio().coding != AudioCoding::None;
    // Failed reads count towards the first limit, so a damaged file cannot keep the loop going.
    // The second limit counts only frames read after the key frame.
    for (int read = 0, afterKey = 0; read < kFirstFrameReadLimit && afterKey < kPartSoundLookAhead; ++read) {
        MediaFrame frame;
        const ChannelReader::ReadStatus status = reader.Read(frame);
        if (status == ChannelReader::ReadStatus::End) break;
        if (status == ChannelReader::ReadStatus::Error) continue;
        if (keySeen) ++afterKey;
        // Sound may come before the key frame, so it is kept whichever arrives first.
        if (frame.kind == MediaFrame::Kind::Audio && head.firstSound.empty())
            head.firstSound.assign(frame.packet->data, frame.packet->data + frame.packet->size);
        if (frame.kind == MediaFrame::Kind::Video && frame.key && !keySeen) {
            head.track.parameterSets =
                AnnexBParameterSets(frame.packet->data, static_cast<size_t>(frame.packet->size));
            // The muxer needs parameter sets and a picture size before the first packet, so a key
            // frame without them fails the part; later key frames are not tried.
            if (head.track.parameterSets.empty() ||
                !DecodedPictureSize(*frame.packet, head.track.width, head.track.height))
                return false;
            head.keyPts = frame.pts;
            keySeen = true;
        }
        // A part without sound stops at its key frame; one with sound reads on until a sound frame
        // turns up.
        if (keySeen && (!sounding || !head.firstSound.empty())) break;
    }
    VideoParameters param;
    // 25 stands in for a missing or non-positive rate. The rate also sets the gap to the next
    // part, so it must not be 0.
    head.track.frameRate = reader.VideoParam(param) && param.frameRate > 0 ? param.frameRate : 25;
    return keySeen && reader.SeekBegin();
}

// The output gets one video track, described by the first part. Since packets are copied as they
// are, the other parts must have the same size and byte-for-byte equal parameter sets.
bool SamePictures(const VideoTrack& a, const VideoTrack& b) {
    return a.width == b.width && a.height == b.height && a.parameterSets == b.parameterSets;
}

bool SameSound(const AudioFormat& a, const AudioFormat& b) {
    return a.coding == b.coding && a.sampleRate == b.sampleRate && a.channels == b.channels &&
           a.g726BitRate == b.g726BitRate;
}

// Two outputs that would be one file: the same path once normalised, or
// names of one existing file.
bool SameOutput(const std::string& a, const std::string& b) {
    // The comparison of names also works for files that do not exist yet: "/a/b/../c.mp4" equals
    // "/a/c.mp4".
    const auto normal = [](const std::string& path) { return std::filesystem::absolute(path).lexically_normal(); };
    return normal(a) == normal(b) || IsAnyOf(a, {b});
}

}  // namespace

// Percent of the total input duration, reported on each change.
class CombineJob::Progress {
public:
    Progress(JobThread& job, int64_t totalUs) : job_(job), totalUs_(totalUs) {}

    void BeginPart(int64_t partUs) { partUs_ = partUs; }
    // Clamped to the part's planned length, so a part that runs longer than its timeline said does
    // not use up the share of the next.
    void At(int64_t intoPartUs) { Report(doneUs_ + std::clamp<int64_t>(intoPartUs, 0, partUs_)); }
    void EndPart() {
        // Counts the planned length, whatever was really copied, so the next part starts at its
        // planned mark.
        doneUs_ += partUs_;
        Report(doneUs_);
    }

private:
    void Report(int64_t doneUs) {
        // With parts of 60 s and 40 s, 10 s into the second gives (60 + 10) * 100 / 100 = 70. A
        // total of 0 gives 100 and avoids the division.
        const int percent = totalUs_ > 0 ? static_cast<int>(std::min<int64_t>(100, doneUs * 100 / totalUs_)) : 100;
        // Drops repeats and steps back, such as those from pictures whose times are not in order.
        // Starting from -1 lets 0 percent through.
        if (percent <= reported_) return;
        reported_ = percent;
        job_.Report(0, percent);
    }

    JobThread& job_;
    int64_t totalUs_;
    int64_t doneUs_ = 0;
    int64_t partUs_ = 0;
    int reported_ = -1;
};

// The thread's body uses this object, so it has to be stopped before the members go.
CombineJob::~CombineJob() { Stop(); }

int CombineJob::Add(LoadedModule& module, const char (*paths)[260], const int* channels, int count,
                    const ZIDERO_KEY* keys, int keyCount) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A running job reads through pointers into groups_, so no group is added until it ends.
    if (job_.Running()) return 1;
    std::vector<std::unique_ptr<ChannelReader>> readers;
    const int status = OpenGroupReaders(module, paths, channels, count, keys, keyCount, readers);
    if (status != 0) return status;
    // Taken while `readers` still holds the readers; the next line moves them into the group.
    GroupTimeline timeline = TimelineOf(readers);
    groups_.push_back(Group{std::move(readers), std::vector<std::string>(paths, paths + count), std::move(timeline)});
    return 0;
}

// Output q takes channel position q of each group, in the order the groups were added; an empty
// name skips its position. With groups of 3 and 2 channels and the outputs "a.mp4", "" and
// "c.mp4", the first gets two parts and the last gets one. Everything is checked before the thread
// starts, so a refusal writes nothing.
int CombineJob::Start(const std::vector<std::string>& outputs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (job_.Running() || groups_.empty()) return 1;
    std::vector<std::string> inputs;
    for (const Group& group : groups_) inputs.insert(inputs.end(), group.paths.begin(), group.paths.end());
    std::vector<Output> planned;
    // Names beyond the first group's channel count are ignored, and so are extra channels of later
    // groups.
    const size_t positions = std::min(outputs.size(), groups_.front().readers.size());
    int64_t totalUs = 0;
    for (size_t q = 0; q < positions; ++q) {
        const std::string& path = outputs[q];
        if (path.empty()) continue;
        // An output that is also an input of any group is refused, even at another position, as it
        // would replace a file still to be read.
        if (!MuxerFormatOf(LowerExtension(path)) || !FolderOfExists(path) || IsAnyOf(path, inputs)) return 1;
        for (const Output& other : planned)
            if (SameOutput(other.path, path)) return 1;
        Output output{path, {}};
        for (const Group& group : groups_) {
            if (q >= group.readers.size()) continue;
            const int64_t durationUs = group.timeline.Channel(static_cast<int>(q)).durationUs;
            output.parts.push_back(Part{group.readers[q].get(), durationUs});
            totalUs += durationUs;
        }
        planned.push_back(std::move(output));
    }
    if (planned.empty()) return 1;
    const bool started = job_.Start([this, planned = std::move(planned), totalUs] {
        Progress progress(job_, totalUs);
        for (const Output& output : planned) {
            // The first output that fails or is cancelled ends the job; outputs finished before it
            // stay. A first argument of 1 marks the end, with 100 for failure and 0 for success.
            if (!Write(output, progress)) {
                job_.Report(1, 100);
                return;
            }
        }
        job_.Report(1, 0);
    });
    return started ? 0 : 1;
}

bool CombineJob::Write(const Output& output, Progress& progress) {
    std::vector<PartHead> heads(output.parts.size());
    for (size_t i = 0; i < heads.size(); ++i)
        if (!ReadPartHead(*output.parts[i].reader, heads[i])) return false;
    for (const PartHead& head : heads) {
        if (!SamePictures(head.track, heads.front().track)) {
            CLog::Write(CLog::GetInstance(), 2, "%s", "combining parts of different pictures is not available");
            return false;
        }
    }
    const AudioFormat& sound = output.parts.front().reader->Audio();
    bool soundShared = sound.coding != AudioCoding::None;
    // One part with different sound, or none, takes the sound from the whole output; the pictures
    // are still combined.
    for (const Part& part : output.parts) soundShared = soundShared && SameSound(part.reader->Audio(), sound);
    const std::string extension = LowerExtension(output.path);
    std::unique_ptr<SoundTrack> track;
    if (soundShared)
        track = extension == ".mp4" ? SoundTrack::ForMp4(sound) : SoundTrack::ForAvi(sound, heads.front().firstSound);
    if (!track) {
        // Logged only if some part had sound to lose; silent recordings pass without a line.
        for (const Part& part : output.parts)
            if (part.reader->Audio().coding != AudioCoding::None) {
                CLog::Write(CLog::GetInstance(), 2, "%s left without sound: its parts' sound differs",
                            output.path.c_str());
                break;
            }
    }

    // Frames go to a temporary path. Each early return below leaves without Commit, so an
    // unfinished result is not put in place as the output.
    OutputFile file(output.path);
    MuxerOutput muxer;
    if (!muxer.Open(file.TemporaryPath(), MuxerFormatOf(extension), heads.front().track,
                    track ? &track->Parameters() : nullptr, {}, {}))
        return false;
    int64_t partStartUs = 0;  // where the part begins in the output
    for (size_t i = 0; i < output.parts.size(); ++i) {
        ChannelReader& reader = *output.parts[i].reader;
        const uint64_t keyPts = heads[i].keyPts;
        // Tracks the last picture written, from which the next start is taken: a last picture at
        // 10,000,000 us and 25 frames per second put the next part at 10,040,000.
        int64_t lastVideoUs = partStartUs;
        progress.BeginPart(output.parts[i].durationUs);
        while (!job_.Cancelled()) {
            MediaFrame frame;
            const ChannelReader::ReadStatus status = reader.Read(frame);
            if (status == ChannelReader::ReadStatus::End) break;
            if (status == ChannelReader::ReadStatus::Error) continue;
            // Both pictures and sound before the key frame are dropped; the unsigned subtraction
            // below relies on this to stay at 0 or above.
            if (frame.kind == MediaFrame::Kind::Info || frame.pts < keyPts) continue;
            // A frame at 240,000 with a key frame at 200,000, in a part starting at 5,040,000,
            // lands at 5,080,000.
            const int64_t atUs = partStartUs + static_cast<int64_t>(frame.pts - keyPts);
            if (frame.kind == MediaFrame::Kind::Audio) {
                if (track && !track->Write(muxer, frame.packet->data, static_cast<size_t>(frame.packet->size), atUs))
                    return false;
                continue;
            }
            if (!muxer.WriteVideo(*frame.packet, atUs)) return false;
            lastVideoUs = atUs;
            progress.At(static_cast<int64_t>(frame.pts - keyPts));
        }
        // Leaving the loop by cancellation must not look like the end of the part, or a shortened
        // file would be committed.
        if (job_.Cancelled()) return false;
        progress.EndPart();
        // The next part follows one frame interval after this one's last picture.
        partStartUs = lastVideoUs + std::llround(1e6 / heads[i].track.frameRate);
    }
    // The sound track still writes through the muxer when it finishes, so it goes first and the
    // muxer is finished after it.
    if ((track && !track->Finish(muxer)) || !muxer.Finish()) return false;
    return file.Commit();
}

}  // namespace zentho
