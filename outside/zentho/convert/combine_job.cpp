/*
 * Joins channel files on a background thread. Add opens a group's readers and keeps them in
 * groups_; Start turns the groups into one Output per named position, reads how each part begins
 * and makes every output before the thread starts. The thread then takes the outputs in turn,
 * copying packets or going through EncodeParts. Both ways run on ReadParts, which shifts the times
 * and checks that each part's pictures were written. Parts point into groups_, so Add and Start
 * refuse while the job runs.
 */
#include "outside/zentho/convert/combine_job.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "foundation/helpers/log.h"
#include "outside/zentho/convert/group_readers.h"
#include "outside/zentho/convert/output_choice.h"
#include "outside/zentho/convert/picture_composer.h"
#include "outside/zentho/convert/range_reach.h"
#include "outside/zentho/convert/sound_read_ahead.h"
#include "outside/zentho/convert/timed_frames.h"
#include "outside/zentho/convert/video_encoder.h"
#include "outside/zentho/media/annexb_parameter_sets.h"
#include "outside/zentho/media/video_decoder.h"
#include "outside/zentho/read/first_frame_picture.h"
#include "outside/zentho/read/reader_timeline.h"

namespace zentho {

namespace {

// The distance of key frames in parts encoded again.
constexpr int kCombineGop = 250;

// The frame rate is left out on purpose of the test: parts with different rates can still be
// copied, and ReadParts uses each part's own rate for the gap after it.
bool SamePictures(const VideoTrack& a, const VideoTrack& b) {
    return a.width == b.width && a.height == b.height && a.parameterSets == b.parameterSets;
}

// An output has a single sound format, taken from its first part, so each field that describes the
// coding has to agree.
bool SameSound(const AudioFormat& a, const AudioFormat& b) {
    return a.coding == b.coding && a.sampleRate == b.sampleRate && a.channels == b.channels &&
           a.g726BitRate == b.g726BitRate;
}

// Two outputs that would be one file: the same path once normalised, or
// names of one existing file.
bool SameOutput(const std::string& a, const std::string& b) {
    // Made absolute first, so that a relative and a full spelling compare equal; "x/../b.mp4" and
    // "b.mp4" then give the same path. This works on the text alone, so neither file has to exist.
    const auto normal = [](const std::string& path) { return std::filesystem::absolute(path).lexically_normal(); };
    return normal(a) == normal(b) || IsAnyOf(a, {b});
}

}  // namespace

// Fills the head from the start of the file and, on success, leaves the reader rewound, since
// ReadParts reads on from wherever the reader stands.
bool CombineJob::ReadPartHead(ChannelReader& reader, PartHead& head) {
    if (!reader.SeekBegin()) return false;
    bool keySeen = false;
    const bool sounding = reader.Audio().coding != AudioCoding::None;
    // Two limits end the search: `read` bounds all reads, failed ones included, and `afterKey`
    // bounds the wait for sound once the key frame is found.
    for (int read = 0, afterKey = 0; read < kFirstFrameReadLimit && afterKey < kSoundReadAhead; ++read) {
        MediaFrame frame;
        const ChannelReader::ReadStatus status = reader.Read(frame);
        if (status == ChannelReader::ReadStatus::End) break;
        if (status == ChannelReader::ReadStatus::Error) continue;
        if (keySeen) ++afterKey;
        // Sound ahead of the key frame counts too; the first one found is kept.
        if (frame.kind == MediaFrame::Kind::Audio && head.firstSound.empty())
            head.firstSound.assign(frame.packet->data, frame.packet->data + frame.packet->size);
        if (frame.kind == MediaFrame::Kind::Video && frame.key && !keySeen) {
            head.track.parameterSets =
                AnnexBParameterSets(frame.packet->data, static_cast<size_t>(frame.packet->size));
            // The first key frame decides: without parameter sets, or when no picture size can be
            // decoded from it, the part is refused and no later key frame is tried.
            if (head.track.parameterSets.empty() ||
                !DecodedPictureSize(*frame.packet, head.track.width, head.track.height))
                return false;
            head.keyPts = frame.pts;
            keySeen = true;
        }
        // A part without sound stops at its key frame; one with sound reads on until a sound frame
        // or a limit is met.
        if (keySeen && (!sounding || !head.firstSound.empty())) break;
    }
    head.track.frameRate = reader.FrameRate();
    return keySeen && reader.SeekBegin();
}

// Percent of the total input duration, reported on each change.
class CombineJob::Progress {
public:
    Progress(JobThread& job, int64_t totalUs) : job_(job), totalUs_(totalUs) {}

    void BeginPart(int64_t partUs) { partUs_ = partUs; }
    // Clamped to the part, so that a picture stamped beyond the stated duration does not count
    // into the next part. With parts of 30 s and 10 s, 15 s into the first gives 15 * 100 / 40 =
    // 37 percent.
    void At(int64_t intoPartUs) { Report(doneUs_ + std::clamp<int64_t>(intoPartUs, 0, partUs_)); }
    // Adds the full duration even when the pictures ended earlier, so the next part starts from
    // the right sum: 75 percent after the 30 s part of 40 s.
    void EndPart() {
        doneUs_ += partUs_;
        Report(doneUs_);
    }

private:
    void Report(int64_t doneUs) {
        // A total of zero counts as done, which also avoids dividing by it.
        const int percent = totalUs_ > 0 ? static_cast<int>(std::min<int64_t>(100, doneUs * 100 / totalUs_)) : 100;
        // Percentages only rise, and since reported_ begins at -1, a first 0 is still reported.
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

CombineJob::~CombineJob() { Stop(); }

int CombineJob::Add(LoadedModule& module, const char (*paths)[260], const int* channels, int count,
                    const ZIDERO_KEY* keys, int keyCount) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A running job holds pointers to the groups' timelines, and growing groups_ could move them.
    if (job_.Running()) return 1;
    std::vector<std::unique_ptr<ChannelReader>> readers;
    const int status = OpenGroupReaders(module, paths, channels, count, keys, keyCount, readers);
    if (status != 0) return status;
    // Taken before the readers are moved into the group.
    GroupTimeline timeline = TimelineOf(readers);
    groups_.push_back(
        Group{&module, std::move(readers), std::vector<std::string>(paths, paths + count), std::move(timeline)});
    return 0;
}

int CombineJob::Start(const std::vector<std::string>& outputs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (job_.Running() || groups_.empty()) return 1;
    std::vector<std::string> inputs;
    // Every file of every group counts as an input, also channels that no output uses.
    for (const Group& group : groups_) inputs.insert(inputs.end(), group.paths.begin(), group.paths.end());
    std::vector<Output> planned;
    // Outputs past the first group's channels are ignored: four paths with a first group of two
    // channels plan at most two outputs.
    const size_t positions = std::min(outputs.size(), groups_.front().readers.size());
    int64_t totalUs = 0;
    for (size_t q = 0; q < positions; ++q) {
        const std::string& path = outputs[q];
        if (path.empty()) continue;
        if (!FolderOfExists(path) || IsAnyOf(path, inputs)) return 1;
        for (const Output& other : planned)
            if (SameOutput(other.path, path)) return 1;
        Output output;
        output.path = path;
        for (const Group& group : groups_) {
            // A group with fewer channels adds nothing here. With groups of three channels and
            // one, position 2 is made from the first group alone.
            if (q >= group.readers.size()) continue;
            const int64_t durationUs = group.timeline.Channel(static_cast<int>(q)).durationUs;
            output.parts.push_back(Part{group.readers[q].get(), &group.timeline, static_cast<int>(q), durationUs});
            totalUs += durationUs;
        }
        planned.push_back(std::move(output));
    }
    if (planned.empty()) return 1;
    // Made before the start, since whether a module's writer takes a file
    // decides whether it can be written at all.
    for (Output& output : planned)
        if (!Prepare(output)) return 1;
    // Output holds unique_ptrs and cannot be copied; sharing the vector keeps the job's function
    // copyable.
    auto prepared = std::make_shared<std::vector<Output>>(std::move(planned));
    const bool started = job_.Start([this, prepared, totalUs] {
        Progress progress(job_, totalUs);
        bool written = true;
        // Once one output fails, the rest are not begun.
        for (Output& output : *prepared) written = written && Write(output, progress);
        prepared->clear();  // the outputs never begun go with their temporary files
        // The closing report gives 0 when all outputs were written and 100 when not. It comes
        // after the clear, so the outputs are already let go when it is sent.
        job_.Report(1, written ? 0 : 100);
    });
    return started ? 0 : 1;
}

bool CombineJob::Prepare(Output& output) const {
    output.heads.resize(output.parts.size());
    for (size_t i = 0; i < output.parts.size(); ++i)
        if (!ReadPartHead(*output.parts[i].reader, output.heads[i])) return false;
    // Comparing each head with the first is enough to know that all agree; an output of one part
    // is therefore copied.
    output.copy = true;
    for (const PartHead& head : output.heads)
        output.copy = output.copy && SamePictures(head.track, output.heads.front().track);
    const AudioFormat& sound = output.parts.front().reader->Audio();
    // One silent part among sounding ones makes the formats differ, and the whole output goes
    // without sound. anySound tells that case, which is logged, from parts that are all silent.
    bool soundShared = sound.coding != AudioCoding::None;
    bool anySound = false;
    for (const Part& part : output.parts) {
        soundShared = soundShared && SameSound(part.reader->Audio(), sound);
        anySound = anySound || part.reader->Audio().coding != AudioCoding::None;
    }
    if (anySound && !soundShared)
        CLog::Write(CLog::GetInstance(), 2, "%s left without sound: its parts' sound differs", output.path.c_str());

    // Every output position is below the first group's count, so the first
    // group holds every output's first part.
    const Group& first = groups_.front();
    OutputSource source;
    source.module = first.module;
    source.master = first.readers[static_cast<size_t>(first.timeline.Master())].get();
    source.timeline = &first.timeline;
    if (soundShared) source.sound = sound;
    source.h264 = output.copy || Libx264Available();
    source.stopped = [this] { return job_.Cancelled(); };
    // Made before the writer, which needs its temporary path.
    output.file = std::make_unique<OutputFile>(output.path);
    output.out = MakeConvertOutput(output.path, output.file->TemporaryPath(), source);
    return output.out != nullptr;
}

int64_t CombineJob::OutputStartGroupUs(const Output& output) {
    const Part& first = output.parts.front();
    return first.timeline->GroupTimeOf(first.position, output.heads.front().keyPts);
}

// An exception counts as a failed output, so it ends the job's remaining outputs instead of
// leaving the thread.
bool CombineJob::Write(Output& output, Progress& progress) {
    bool written = false;
    try {
        written = WriteUnguarded(output, progress);
    } catch (const std::exception& error) {
        CLog::Write(CLog::GetInstance(), 2, "combining failed: %s", error.what());
    }
    // The writer goes first, so that it has closed the temporary file before the OutputFile deals
    // with it.
    output.out.reset();
    output.file.reset();
    return written;
}

bool CombineJob::WriteUnguarded(const Output& output, Progress& progress) {
    ConvertOutput& out = *output.out;
    bool written = false;
    if (output.copy) {
        PartPictures pictures;
        written = out.Open(output.heads.front().track, output.heads.front().firstSound, OutputStartGroupUs(output)) &&
                  ReadParts(
                      output, progress, pictures,
                      [&](const MediaFrame& frame, int64_t atUs, int64_t groupUs) {
                          // Counted after the write succeeds, so that a refused picture is not
                          // taken as written.
                          if (!out.WriteVideo(*frame.packet, frame.key, atUs)) return false;
                          pictures.Written(groupUs);
                          return true;
                      },
                      [&](MediaFrame frame, int64_t atUs) { return WriteExtraFrame(out, frame, atUs); });
    } else {
        written = EncodeParts(output, progress);
    }
    // A cancel stops here before Finish and Commit, and Write then drops the uncommitted file.
    return written && !job_.Cancelled() && out.Finish() && output.file->Commit();
}

template <typename OnVideo, typename OnExtra>
bool CombineJob::ReadParts(const Output& output, Progress& progress, PartPictures& pictures, OnVideo onVideo,
                           OnExtra onExtra, const std::function<bool()>& partEnded) {
    const bool informing = output.out->TakesInfo();
    int64_t partStartUs = 0;  // where the part begins in the output
    for (size_t i = 0; i < output.parts.size(); ++i) {
        const Part& part = output.parts[i];
        ChannelReader& reader = *part.reader;
        const bool partInforms = informing && part.position == part.timeline->Master();
        const uint64_t keyPts = output.heads[i].keyPts;
        // Begins at the part's start, so sound before the first picture has a time to be measured
        // against.
        int64_t lastVideoUs = partStartUs;
        const TimelineChannel& channel = part.timeline->Channel(part.position);
        // Starts the count afresh for each part. The caller's steps share this object by
        // reference, so their Written calls go to the new range.
        pictures = PartPictures{{part.timeline->GroupTimeOf(part.position, keyPts),
                                 channel.offsetUs + channel.durationUs, true},
                                {}};
        progress.BeginPart(output.parts[i].durationUs);
        while (!job_.Cancelled()) {
            MediaFrame frame;
            const ChannelReader::ReadStatus status = reader.Read(frame);
            if (status == ChannelReader::ReadStatus::End) break;
            if (status == ChannelReader::ReadStatus::Error) continue;
            // Dropping frames before the key frame also keeps the unsigned subtraction below from
            // wrapping round.
            if ((frame.kind == MediaFrame::Kind::Info && !partInforms) || frame.pts < keyPts) continue;
            const int64_t atUs = partStartUs + static_cast<int64_t>(frame.pts - keyPts);
            if (frame.kind != MediaFrame::Kind::Video) {
                // Measured from the last picture and not from the last sound, so one wrong stamp
                // does not carry later frames with it.
                if (atUs > lastVideoUs + kMaxLeadOverPicturesUs) continue;  // a late time stamp
                if (!onExtra(std::move(frame), atUs)) return false;
                continue;
            }
            const int64_t groupUs = part.timeline->GroupTimeOf(part.position, frame.pts);
            // Counted as read before it is handed on, so a picture lost on the way shows as a
            // difference in WholeRange.
            pictures.count.Read(pictures.range, groupUs);
            if (!onVideo(frame, atUs, groupUs)) return false;
            // Also decides where the next part begins: a last picture at 9,960,000 µs and 25
            // pictures a second give 9,960,000 + 40,000 = 10,000,000 µs.
            lastVideoUs = atUs;
            progress.At(static_cast<int64_t>(frame.pts - keyPts));
        }
        // partEnded has to run before the count is checked, since a decoder may still hold the
        // part's last pictures.
        if (job_.Cancelled() || (partEnded && !partEnded())) return false;
        if (!WholeRange(reader, *part.timeline, part.position, pictures.range, pictures.count, "combining"))
            return false;
        progress.EndPart();
        // The next part follows one frame interval after this one's last picture.
        partStartUs = lastVideoUs + std::llround(1e6 / output.heads[i].track.frameRate);
    }
    return true;
}

// Every part decoded and scaled to the first part's picture size (within
// 1920x1080), then encoded again.
bool CombineJob::EncodeParts(const Output& output, Progress& progress) {
    // Packets go to a decoder, pictures through the composer to the encoder, and its packets to
    // the output. The decoder is made anew for each part, while one encoder serves them all, so
    // the output has a single set of parameters.
    ConvertOutput& out = *output.out;
    const VideoTrack& first = output.heads.front().track;
    PictureComposer composer(ComposeLayoutFor(1, first.width, first.height));
    EncoderSettings settings;
    settings.width = composer.Layout().Width();
    settings.height = composer.Layout().Height();
    settings.frameRate = first.frameRate;
    settings.gop = kCombineGop;
    VideoEncoder encoder(settings);
    std::unique_ptr<VideoDecoder> decoder;
    // The encoder is given the picture's index as its time stamp, so a packet finds its real time
    // here even when packets come in another order than pictures.
    std::map<int64_t, int64_t> timeOfIndex;  // output time of each picture sent, until its packet comes
    struct Timed {
        int64_t atUs;     // in the output
        int64_t groupUs;  // on the part's group time line
    };
    std::map<int64_t, Timed> timeOfPts;  // times of each packet decoding, until its picture comes
    PartPictures pictures;
    TimedFrames extras;  // sound and information frames until the pictures reach their time
    int64_t index = 0;
    bool opened = false;
    auto drainEncoder = [&] {
        AVPacketPtr packet;
        while (encoder.Receive(packet)) {
            // Opening waits for the first packet, because the track's description is made from it.
            if (!opened) {
                if (!out.Open(EncodedTrack(encoder, settings, *packet), output.heads.front().firstSound,
                              OutputStartGroupUs(output)))
                    return false;
                opened = true;
            }
            const auto time = timeOfIndex.find(packet->pts);
            if (time == timeOfIndex.end()) return false;
            const int64_t timeUs = time->second;
            timeOfIndex.erase(time);
            // Sound and information frames follow the picture whose time has reached them.
            if (!out.WriteVideo(*packet, (packet->flags & AV_PKT_FLAG_KEY) != 0, timeUs) ||
                !extras.WriteDue(out, timeUs))
                return false;
        }
        return true;
    };
    auto drainDecoder = [&] {
        AVFramePtr picture;
        while (decoder->Receive(picture)) {
            const int64_t pts = picture->pts != AV_NOPTS_VALUE ? picture->pts : picture->best_effort_timestamp;
            const auto time = timeOfPts.find(pts);
            if (time == timeOfPts.end()) continue;
            timeOfIndex[index] = time->second.atUs;
            const int64_t groupUs = time->second.groupUs;
            // Also drops earlier stamps, whose packets gave no picture. With 40, 80 and 120
            // waiting, a picture at 80 removes 40 and 80 and leaves 120.
            timeOfPts.erase(timeOfPts.begin(), std::next(time));
            // Asked before each Place, which draws into the same picture that was sent to the
            // encoder the time before.
            if (!composer.Writable()) return false;
            composer.Place(0, *picture, nullptr);
            pictures.Written(groupUs);
            // The time was filed under this index above, since drainEncoder may meet the packet at
            // once.
            if (!encoder.Send(&composer.Picture(), index++) || !drainEncoder()) return false;
        }
        return true;
    };
    auto partEnded = [&] {
        if (!decoder) return true;  // the part had no picture after its key frame
        decoder->SendEnd();
        const bool drained = drainDecoder();
        // After its end was sent, a decoder takes no further packets. Stamps left over go as well,
        // since the next part's may have the same values.
        decoder.reset();
        timeOfPts.clear();
        return drained;
    };
    const bool read = ReadParts(
        output, progress, pictures,
        [&](const MediaFrame& frame, int64_t atUs, int64_t groupUs) {
            if (!decoder) decoder = std::make_unique<VideoDecoder>(1);
            // Filed before Send, as the picture may come out in the drain right after it.
            timeOfPts[static_cast<int64_t>(frame.pts)] = Timed{atUs, groupUs};
            return !decoder->Send(*frame.packet) || drainDecoder();  // a picture that fails to decode is skipped
        },
        [&](MediaFrame frame, int64_t atUs) {
            // Held back, since the output may not be open yet and the pictures lag behind the
            // reading.
            extras.Add(atUs, std::move(frame));
            return true;
        },
        partEnded);
    // The null picture flushes the encoder, and the drain must follow it to collect the delayed
    // packets. `opened` is still false when no packet ever came, which fails the output; extras
    // past the last picture are written at the end.
    return read && encoder.Send(nullptr, index) && drainEncoder() && opened && extras.WriteAll(out);
}

}  // namespace zentho
