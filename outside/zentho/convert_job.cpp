/*
 * Copies the coded video and sound of one recording into a new file, without re-encoding the
 * pictures. Open probes each channel and builds the job; Start checks the range on the caller's
 * thread and then runs the copy on the job thread, which reports progress and a final result. The
 * copy writes to a temporary path and commits only after the muxer has finished. The texts and the
 * colour flag are shared between threads under settingsMutex_, while the readers and the timeline
 * are used without a lock.
 */
#include "outside/zentho/convert_job.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "foundation/helpers/log.h"
#include "outside/zentho/annexb_parameter_sets.h"
#include "outside/zentho/description_file.h"
#include "outside/zentho/first_frame_picture.h"
#include "outside/zentho/group_readers.h"
#include "outside/zentho/muxer_output.h"
#include "outside/zentho/output_file.h"
#include "outside/zentho/reader_timeline.h"
#include "outside/zentho/sound_track.h"

namespace zentho {

namespace {

constexpr int kMinProgressStepMs = 200;
// How far a conversion reads ahead for the first sound frame.
constexpr int kSoundReadAhead = 100;

// Reads on (into `ahead`) until a sound frame: its bytes, or nothing when
// none comes within kSoundReadAhead frames.
std::vector<uint8_t> ReadAheadToSound(ChannelReader& reader, std::deque<MediaFrame>& ahead) {
    // Failed reads count towards the limit too, so a damaged stretch cannot prolong the search.
    for (int read = 0; read < kSoundReadAhead; ++read) {
        MediaFrame frame;
        const ChannelReader::ReadStatus status = reader.Read(frame);
        if (status == ChannelReader::ReadStatus::End) break;
        if (status == ChannelReader::ReadStatus::Error) continue;
        ahead.push_back(std::move(frame));
        const MediaFrame& kept = ahead.back();
        // The bytes are copied because the frame itself stays queued and is written later in its
        // turn.
        if (kept.kind == MediaFrame::Kind::Audio) return {kept.packet->data, kept.packet->data + kept.packet->size};
    }
    return {};
}

}  // namespace

int ConvertJob::Open(LoadedModule& module, const ConvertOpenRequest& request, int widths[16], int heights[16],
                     std::shared_ptr<ConvertJob>& out) {
    std::vector<std::unique_ptr<ChannelReader>> readers;
    const int status = OpenGroupReaders(module, request.paths, request.channels, request.count, request.keys,
                                        request.keyCount, readers);
    if (status != 0) return status;
    std::vector<std::string> paths;
    std::vector<int> channels;
    // Sizes are gathered here and copied out whole, so entries past the count, and channels
    // without a decodable picture, read 0.
    int sizes[2][16]{};
    for (int i = 0; i < request.count; ++i) {
        paths.emplace_back(request.paths[i]);
        channels.push_back(request.channels[i]);
        const AVFramePtr picture = FirstPicture(*readers[i]);
        if (picture) {
            sizes[0][i] = picture->width;
            sizes[1][i] = picture->height;
        }
        // Finding the first picture moved the reader on; this takes it back to the beginning.
        readers[i]->SeekBegin();
    }
    std::copy(sizes[0], sizes[0] + 16, widths);
    std::copy(sizes[1], sizes[1] + 16, heights);
    // An index outside the group, or a channel without audio, gives a silent output rather than an
    // error.
    const bool sounding = request.soundIndex >= 0 && request.soundIndex < request.count &&
                          readers[static_cast<size_t>(request.soundIndex)]->Audio().coding != AudioCoding::None;
    out.reset(new ConvertJob(std::move(readers), std::move(paths), std::move(channels),
                             sounding ? request.soundIndex : -1));
    return 0;
}

// The timeline is built from the member readers_, since the parameter has been moved from by then.
// This relies on readers_ being declared before timeline_.
ConvertJob::ConvertJob(std::vector<std::unique_ptr<ChannelReader>> readers, std::vector<std::string> paths,
                       std::vector<int> channels, int soundIndex)
    : readers_(std::move(readers)),
      paths_(std::move(paths)),
      channels_(std::move(channels)),
      soundIndex_(soundIndex),
      timeline_(TimelineOf(readers_)) {}

// The job's lambda holds a bare `this`, so the thread must end before the members go.
ConvertJob::~ConvertJob() { Stop(); }

void ConvertJob::SetToolTip(std::string text) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    toolTip_ = std::move(text);
}

void ConvertJob::SetUserName(std::string text) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    userName_ = std::move(text);
}

void ConvertJob::SetCallback(void* context, AVPLAY_PROGRESS_CALLBACK callback) {
    job_.SetCallback(context, callback);
}

void ConvertJob::SetColourAdjusted(bool adjusted) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    colourAdjusted_ = adjusted;
}

// The range is captured by value, as the caller's copy may be gone while the job runs. The last
// report has state 1, with value 0 for success and 1 for failure or cancelling.
int ConvertJob::Start(const ConvertRange& range) {
    int64_t endUs = 0;
    if (job_.Running() || Check(range, endUs) != 0) return 1;
    const bool started = job_.Start([this, range, endUs] {
        const bool done = Convert(range, endUs, job_);
        job_.Report(1, done ? 0 : 1);
    });
    return started ? 0 : 1;
}

// Returns 0 and sets endUs when the range can be converted. An end past the recording is cut back:
// 90000 ms asked of a 60 s recording gives 60000000 us. A start equal to the end passes.
int ConvertJob::Check(const ConvertRange& range, int64_t& endUs) {
    if (range.startMs < 0 || range.startMs > range.endMs) return 1;
    const int64_t durationUs = timeline_.DurationUs();
    // Widened before multiplying: 3000000 ms is 3000000000 us, too large for a 32-bit int.
    if (int64_t{range.startMs} * 1000 > durationUs) return 1;
    const char* format = MuxerFormatOf(LowerExtension(range.path));
    // An output that is also an input is refused, since committing it would replace the recording
    // being read; the same holds for the description's path below.
    if (!format || !FolderOfExists(range.path) || IsAnyOf(range.path, paths_)) return 1;
    if (range.description && IsAnyOf(DescriptionPathOf(range.path), paths_)) return 1;
    {
        std::lock_guard<std::mutex> settings(settingsMutex_);
        // Only the copy of one channel as it stands is written so far.
        if (readers_.size() != 1 || colourAdjusted_) {
            CLog::Write(CLog::GetInstance(), 2, "%s", "conversion needing re-encoding is not available");
            return 1;
        }
    }
    endUs = std::min(int64_t{range.endMs} * 1000, durationUs);
    return 0;
}

void ConvertJob::Stop() { job_.Stop(); }

bool ConvertJob::Convert(const ConvertRange& range, int64_t endUs, JobThread& control) {
    return CopyChannel(range, endUs, control);
}

// Seeks to a key frame for the start time, opens the muxer at the first usable key frame, then
// copies packets with times counted from that frame. False on cancelling or failure, before
// anything is committed.
bool ConvertJob::CopyChannel(const ConvertRange& range, int64_t endUs, JobThread& control) {
    ChannelReader& reader = *readers_[0];
    uint64_t keyPts = 0;
    if (!reader.SeekKeyFrameAndGetPts(timeline_.PtsAt(0, int64_t{range.startMs} * 1000), keyPts)) return false;

    OutputFile output(range.path);
    MuxerOutput muxer;
    std::string comment;
    std::string artist;
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        comment = toolTip_;
        artist = userName_;
    }
    VideoParameters param;
    const double frameRate = reader.VideoParam(param) && param.frameRate > 0 ? param.frameRate : 25;
    // About a hundred reports per slot, but at least 200 ms apart: a 60 s slot reports every 600
    // ms, a 10 s slot every 200 ms.
    const int64_t stepMs = std::max<int64_t>(kMinProgressStepMs, (endUs / 1000 - range.startMs) / 100);
    // One step below zero, so that the first picture is reported at once.
    int64_t reportedMs = -stepMs;
    const bool mp4 = LowerExtension(range.path) == ".mp4";
    const bool sounding = soundIndex_ == 0;
    std::unique_ptr<SoundTrack> sound;
    std::deque<MediaFrame> ahead;  // read before the output opened, to be written
    // Queued frames come out before new reads, which keeps the stream's order after a read-ahead.
    auto next = [&](MediaFrame& frame) {
        if (ahead.empty()) return reader.Read(frame);
        frame = std::move(ahead.front());
        ahead.pop_front();
        return ChannelReader::ReadStatus::Frame;
    };
    bool opened = false;
    uint64_t previousPts = 0;
    int64_t shiftUs = 0;  // the time taken out of longer gaps so far
    while (!control.Cancelled()) {
        MediaFrame frame;
        const ChannelReader::ReadStatus status = next(frame);
        if (status == ChannelReader::ReadStatus::End) break;
        if (status == ChannelReader::ReadStatus::Error) continue;
        // `sound` stays null until the output is open, so earlier audio is dropped. The pts test
        // also keeps the unsigned subtraction from wrapping.
        if (frame.kind == MediaFrame::Kind::Audio && sound && frame.pts >= keyPts) {
            const int64_t atUs = static_cast<int64_t>(frame.pts - keyPts) - shiftUs;
            if (!sound->Write(muxer, frame.packet->data, static_cast<size_t>(frame.packet->size), atUs)) return false;
        }
        if (frame.kind != MediaFrame::Kind::Video || frame.pts < keyPts) continue;
        const int64_t groupUs = timeline_.GroupTimeOf(0, frame.pts);
        // The end counts only once a picture has opened the output, so a key frame beyond the end
        // can still become its first picture.
        if (groupUs > endUs && opened) break;
        if (!opened) {
            // Decoding can only begin at a key frame, which must also supply the parameter sets
            // and picture size for the track.
            if (!frame.key) continue;
            VideoTrack track;
            track.parameterSets = AnnexBParameterSets(frame.packet->data, static_cast<size_t>(frame.packet->size));
            if (track.parameterSets.empty() || !DecodedPictureSize(*frame.packet, track.width, track.height))
                return false;
            track.frameRate = frameRate;
            if (sounding && mp4) sound = SoundTrack::ForMp4(reader.Audio());
            if (sounding && !mp4) {
                // An AVI's sound track is described before it is written: the
                // first sound frame may tell its rate.
                const std::vector<uint8_t> first = ReadAheadToSound(reader, ahead);
                if (!first.empty()) sound = SoundTrack::ForAvi(reader.Audio(), first);
            }
            if (!muxer.Open(output.TemporaryPath(), MuxerFormatOf(LowerExtension(range.path)), track,
                            sound ? &sound->Parameters() : nullptr, comment, artist))
                return false;
            opened = true;
            // From here on keyPts is the pts of the first picture written, time zero of the output
            // for video and sound.
            keyPts = frame.pts;
            previousPts = keyPts;
        }
        const int64_t gapUs = static_cast<int64_t>(frame.pts - previousPts);
        // Cuts a long gap down to the limit: with 40000 us allowed, a gap of 1000000 us adds
        // 960000 to the shift, and the picture lands 40 ms after the one before.
        if (range.frameGapLimitUs > 0 && gapUs > range.frameGapLimitUs) shiftUs += gapUs - range.frameGapLimitUs;
        previousPts = frame.pts;
        if (!muxer.WriteVideo(*frame.packet, static_cast<int64_t>(frame.pts - keyPts) - shiftUs)) return false;
        // Pictures from before the requested start are reported as the start itself.
        const int64_t positionMs = std::max<int64_t>(groupUs / 1000, range.startMs);
        if (positionMs - reportedMs >= stepMs) {
            reportedMs = positionMs;
            control.Report(0, static_cast<int>(positionMs));
        }
    }
    // The sound finishes first because it may still write into the muxer.
    if (control.Cancelled() || !opened || (sound && !sound->Finish(muxer)) || !muxer.Finish()) return false;
    if (!range.description) return output.Commit();
    OutputFile description(DescriptionPathOf(range.path));
    // The description is written before either file is committed, so failing to write it also
    // holds back the output.
    return WriteDescription(range, endUs, description) && output.Commit() && description.Commit();
}

bool ConvertJob::WriteDescription(const ConvertRange& range, int64_t endUs, OutputFile& file) {
    Description description;
    for (size_t i = 0; i < paths_.size(); ++i) description.sources.push_back({paths_[i], channels_[i]});
    description.from = ClockTimeAfter(timeline_.Start(), range.startMs);
    description.to = ClockTimeAfter(timeline_.Start(), endUs / 1000);
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        description.userName = userName_;
        description.toolTip = toolTip_;
    }
    // The first channel that has terminal information supplies it for the whole group.
    for (const auto& reader : readers_)
        if (!description.hasTerminal) description.hasTerminal = reader->TerminalInfo(description.terminal);
    const std::string text = DescriptionText(description);
    std::FILE* out = std::fopen(file.TemporaryPath().c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose comes first in the test so that the file is closed even after a short write; it also
    // reports errors from flushing buffered data.
    return std::fclose(out) == 0 && written;
}

}  // namespace zentho
