/*
 * Turns one time range of a group of channels into one output file, either by copying the packets
 * of a single uncoloured channel or by decoding, composing and encoding its pictures again. Start
 * checks the range, makes the output and hands Write to the job thread; Convert runs the same
 * Write on the calling thread and relies on its caller for the clamped end that Check gives.
 * WriteUnguarded chooses between CopyChannel and ComposeChannels and commits the temporary file
 * only after a complete write. The converting thread uses the readers and the timeline without a
 * lock; settingsMutex_ guards just the texts and the colour tables.
 */
#include "outside/zentho/convert/convert_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>

#include "foundation/helpers/log.h"
#include "outside/zentho/convert/composed_channel.h"
#include "outside/zentho/convert/description_file.h"
#include "outside/zentho/convert/group_readers.h"
#include "outside/zentho/convert/output_choice.h"
#include "outside/zentho/convert/output_file.h"
#include "outside/zentho/convert/picture_composer.h"
#include "outside/zentho/convert/picture_count.h"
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

constexpr int kMinProgressStepMs = 200;
// How much longer than its range an output may come out.
constexpr int64_t kMaxOverrunUs = 1000000;

// Progress as the source position, at most every step.
void ReportPosition(JobThread& control, int64_t positionMs, int64_t stepMs, int64_t& reportedMs) {
    // Both callers start reportedMs at -stepMs, so the first position passes: with a step of 200,
    // position 0 gives 0 - (-200) = 200, which is not below the step. A position that goes back is
    // dropped.
    if (positionMs - reportedMs < stepMs) return;
    reportedMs = positionMs;
    control.Report(0, static_cast<int>(positionMs));
}

// The pictures a conversion of [range.startMs, endUs) must write; a range
// reaching the group's end runs to the end of the data.
PictureRange PicturesOf(const ConvertRange& range, int64_t endUs, int64_t durationUs) {
    // Widened before multiplying, as a start beyond about 2,147 s would overflow an int in
    // microseconds.
    return PictureRange{int64_t{range.startMs} * 1000, endUs, endUs >= durationUs};
}

}  // namespace

int ConvertJob::Open(LoadedModule& module, const ConvertOpenRequest& request, int widths[16], int heights[16],
                     std::shared_ptr<ConvertJob>& out) {
    std::vector<std::unique_ptr<ChannelReader>> readers;
    // On failure the sizes and `out` stay as the caller passed them.
    const int status = OpenGroupReaders(module, request.paths, request.channels, request.count, request.keys,
                                        request.keyCount, readers);
    if (status != 0) return status;
    std::vector<std::string> paths;
    std::vector<int> channels;
    // Row 0 holds widths and row 1 heights. Zeroed, so a channel without a first picture also
    // yields 0; the loop relies on request.count being at most 16.
    int sizes[2][16]{};
    for (int i = 0; i < request.count; ++i) {
        paths.emplace_back(request.paths[i]);
        channels.push_back(request.channels[i]);
        const AVFramePtr picture = FirstPicture(*readers[i]);
        if (picture) {
            sizes[0][i] = picture->width;
            sizes[1][i] = picture->height;
        }
        // Back to the beginning after the probe for the first picture.
        readers[i]->SeekBegin();
    }
    std::copy(sizes[0], sizes[0] + 16, widths);
    std::copy(sizes[1], sizes[1] + 16, heights);
    // An index outside the group, or a channel without audio, becomes -1 below, so later code
    // needs to test only for a negative index.
    const bool sounding = request.soundIndex >= 0 && request.soundIndex < request.count &&
                          readers[static_cast<size_t>(request.soundIndex)]->Audio().coding != AudioCoding::None;
    // The constructor is private, so std::make_shared could not reach it.
    out.reset(new ConvertJob(module, std::move(readers), std::move(paths), std::move(channels),
                             sounding ? request.soundIndex : -1, request.maxIFrame, sizes[0][0], sizes[1][0]));
    return 0;
}

// The timeline is built from the member readers_, not from the parameter, which has been moved
// from by then. This works because readers_ is declared before timeline_.
ConvertJob::ConvertJob(LoadedModule& module, std::vector<std::unique_ptr<ChannelReader>> readers,
                       std::vector<std::string> paths, std::vector<int> channels, int soundIndex, int maxIFrame,
                       int width, int height)
    : module_(module),
      readers_(std::move(readers)),
      paths_(std::move(paths)),
      channels_(std::move(channels)),
      soundIndex_(soundIndex),
      maxIFrame_(maxIFrame),
      width_(width),
      height_(height),
      timeline_(TimelineOf(readers_)) {}

// The job thread's closure uses this object, so the thread has to end before any member goes.
ConvertJob::~ConvertJob() { Stop(); }

void ConvertJob::SetToolTip(std::string text) {
    // MakeOutput copies the text when the output is made and WriteDescription reads it again at
    // the end, so a change during a run reaches only the description.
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

void ConvertJob::SetColour(const int flags[8], const ColourValues& values) {
    // Built before the lock is taken, and shared by all flagged positions. Plain values give null,
    // which keeps a single channel on the copying path.
    const auto tables = values.Plain() ? nullptr : std::make_shared<const ColourTables>(values);
    std::lock_guard<std::mutex> lock(settingsMutex_);
    // Positions whose flag is not 1 are reset to null, so each call replaces the whole earlier
    // choice.
    for (size_t position = 0; position < colour_.size(); ++position)
        colour_[position] = flags[position] == 1 ? tables : nullptr;
}

bool ConvertJob::NeedsEncoding() const {
    // Several channels have to be composed into one picture whatever their colour; the reader
    // count is fixed after construction, so it needs no lock.
    if (readers_.size() != 1) return true;
    std::lock_guard<std::mutex> lock(settingsMutex_);
    return colour_[0] != nullptr;
}

std::unique_ptr<ConvertOutput> ConvertJob::MakeOutput(const std::string& path, const std::string& temporaryPath,
                                                      JobThread& control) {
    OutputSource source;
    // Holds `control` by reference, so the JobThread must outlive the output.
    source.stopped = [&control] { return control.Cancelled(); };
    source.module = &module_;
    source.master = readers_[static_cast<size_t>(timeline_.Master())].get();
    source.timeline = &timeline_;
    if (soundIndex_ >= 0) source.sound = readers_[static_cast<size_t>(soundIndex_)]->Audio();
    // A copy needs no encoder, so libx264 matters only when pictures are encoded again.
    source.h264 = !NeedsEncoding() || Libx264Available();
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        source.texts.comment = toolTip_;
        source.texts.artist = userName_;
    }
    return MakeConvertOutput(path, temporaryPath, source);
}

int ConvertJob::Start(const ConvertRange& range) {
    int64_t endUs = 0;
    if (job_.Running() || Check(range, endUs) != 0) return 1;
    // Made before the start, since whether a module's writer takes the file
    // decides whether it can be written at all.
    auto file = std::make_shared<OutputFile>(range.path);
    std::shared_ptr<ConvertOutput> output = MakeOutput(range.path, file->TemporaryPath(), job_);
    if (!output) return 1;
    // The closure has its own copies of the range and of both pointers because Start returns while
    // the thread still works. It is mutable so that it can drop them before the end report.
    const bool started = job_.Start([this, range, endUs, file, output]() mutable {
        const bool done = Write(range, endUs, *file, *output, job_);
        output.reset();  // closed before its temporary file goes
        file.reset();
        job_.Report(1, done ? 0 : 1);
    });
    return started ? 0 : 1;
}

int ConvertJob::Check(const ConvertRange& range, int64_t& endUs) {
    // Equal start and end pass: both conversion paths still write one picture for a range of no
    // length.
    if (range.startMs < 0 || range.startMs > range.endMs) return 1;
    const int64_t durationUs = timeline_.DurationUs();
    if (int64_t{range.startMs} * 1000 > durationUs) return 1;
    // The readers hold the input files, so neither the output nor, below, its description may take
    // the place of one.
    if (!FolderOfExists(range.path) || IsAnyOf(range.path, paths_)) return 1;
    if (range.description && IsAnyOf(DescriptionPathOf(range.path), paths_)) return 1;
    if (NeedsEncoding() && width_ <= 0) return 1;  // the first channel has no picture to size the cells by
    // An end of 20,000 ms on a group lasting 12,500,000 µs gives 12,500,000, which PicturesOf then
    // treats as reaching the end of the data.
    endUs = std::min(int64_t{range.endMs} * 1000, durationUs);
    return 0;
}

void ConvertJob::Stop() { job_.Stop(); }

bool ConvertJob::Convert(const ConvertRange& range, int64_t endUs, JobThread& control) {
    OutputFile file(range.path);
    std::unique_ptr<ConvertOutput> output = MakeOutput(range.path, file.TemporaryPath(), control);
    return output && Write(range, endUs, file, *output, control);  // the output is closed before its file goes
}

bool ConvertJob::Write(const ConvertRange& range, int64_t endUs, OutputFile& file, ConvertOutput& output,
                       JobThread& control) {
    // Turns an exception into an ordinary failure, so the closure in Start still gets to its end
    // report.
    try {
        return WriteUnguarded(range, endUs, file, output, control);
    } catch (const std::exception& error) {
        CLog::Write(CLog::GetInstance(), 2, "conversion failed: %s", error.what());
        return false;
    }
}

bool ConvertJob::WriteUnguarded(const ConvertRange& range, int64_t endUs, OutputFile& file, ConvertOutput& output,
                                JobThread& control) {
    const bool written = NeedsEncoding() ? ComposeChannels(range, endUs, output, control)
                                         : CopyChannel(range, endUs, output, control);
    // Cancellation is tested before Finish, so a stopped run is not completed, and nothing is
    // committed unless Finish reports a whole file.
    if (!written || control.Cancelled() || !output.Finish()) return false;
    if (!range.description) return file.Commit();
    OutputFile description(DescriptionPathOf(range.path));
    // The text is written in full before either commit, so failing to write it leaves the output
    // uncommitted as well.
    return WriteDescription(range, endUs, description) && file.Commit() && description.Commit();
}

bool ConvertJob::CopyChannel(const ConvertRange& range, int64_t endUs, ConvertOutput& output,
                             JobThread& control) {
    ChannelReader& reader = *readers_[0];
    uint64_t keyPts = 0;
    // Copied pictures can be decoded only from a key frame on, so reading starts at or before the
    // requested start. keyPts is provisional until the output opens.
    if (!reader.SeekKeyFrameAndGetPts(timeline_.PtsAt(0, int64_t{range.startMs} * 1000), keyPts)) return false;

    // A hundredth of the range, but no less than the minimum: 60 s gives 600 ms, while 10 s would
    // give 100 ms and is raised to 200.
    const int64_t stepMs = std::max<int64_t>(kMinProgressStepMs, (endUs / 1000 - range.startMs) / 100);
    int64_t reportedMs = -stepMs;
    const bool sounding = soundIndex_ == 0;
    const bool informing = output.TakesInfo() && timeline_.Master() == 0;
    const PictureRange pictures = PicturesOf(range, endUs, timeline_.DurationUs());
    PictureCount count;
    std::deque<MediaFrame> ahead;  // read before the output opened, to be written
    // Frames that ReadAheadToSound took from the reader come out first, which keeps them in file
    // order.
    auto next = [&](MediaFrame& frame) {
        if (ahead.empty()) return reader.Read(frame);
        frame = std::move(ahead.front());
        ahead.pop_front();
        return ChannelReader::ReadStatus::Frame;
    };
    bool opened = false;
    uint64_t previousPts = 0;
    int64_t shiftUs = 0;        // the time taken out of longer gaps so far
    int64_t pictureUs = 0;      // output time of the last picture written
    int64_t lengthUs = 0;       // the output's length so far
    int64_t rangeUs = 0;        // what the output may cover: from its first picture to the range's end
    bool leadLogged = false;
    while (!control.Cancelled()) {
        MediaFrame frame;
        const ChannelReader::ReadStatus status = next(frame);
        if (status == ChannelReader::ReadStatus::End) break;
        // A frame that cannot be read is skipped; WholeRange decides at the end whether the
        // pictures suffice.
        if (status == ChannelReader::ReadStatus::Error) continue;
        // The unsigned difference is cast to signed, so a frame before keyPts comes out negative:
        // 960,000 against 1,000,000 gives -40,000.
        const int64_t atUs = static_cast<int64_t>(frame.pts - keyPts) - shiftUs;
        const int64_t groupUs = timeline_.GroupTimeOf(0, frame.pts);
        if (frame.kind != MediaFrame::Kind::Video) {
            const bool wanted = frame.kind == MediaFrame::Kind::Audio ? sounding : informing;
            // Sound and information wait for the first picture, since the output is not open
            // before it and its time is the output's zero.
            if (!wanted || !opened || frame.pts < keyPts || groupUs >= endUs) continue;
            // With the last picture at 2,000,000 µs, a sound frame at 3,500,000 is left out, and
            // the log gives 1500 ms.
            if (atUs > pictureUs + kMaxLeadOverPicturesUs) {
                if (!leadLogged)
                    CLog::Write(CLog::GetInstance(), 1, "conversion: a frame %lld ms ahead of the pictures left out",
                                static_cast<long long>((atUs - pictureUs) / 1000));
                leadLogged = true;
                continue;
            }
            const bool written = frame.kind == MediaFrame::Kind::Audio
                                     ? output.WriteSound(frame.packet->data, static_cast<size_t>(frame.packet->size), atUs)
                                     : output.WriteInfo(frame.info, atUs);
            if (!written) return false;
            // Sound may run past the last picture, so it counts towards the length checked after
            // the loop.
            lengthUs = std::max(lengthUs, atUs);
            continue;
        }
        // Comes before the skips below, so pictures that are read but not written are passed to
        // the count too. The first picture is counted when the output opens.
        if (opened) count.Read(pictures, groupUs);
        if (frame.pts < keyPts) continue;
        // The test of `opened` lets a range of no length still write its first picture. After
        // that, a picture at or past the end stops the writing, and the rest of the range is only
        // counted.
        if (groupUs >= endUs && opened) {
            CountRestOfRange(reader, timeline_, 0, pictures, count, [&control] { return control.Cancelled(); });
            break;
        }
        if (!opened) {
            // Anything before a key frame would refer to pictures the output does not have.
            if (!frame.key) continue;
            VideoTrack track;
            // The track is described from this key frame alone: parameter sets from its bytes,
            // size from decoding it. If either is missing, the conversion fails before anything is
            // written.
            track.parameterSets = AnnexBParameterSets(frame.packet->data, static_cast<size_t>(frame.packet->size));
            if (track.parameterSets.empty() || !DecodedPictureSize(*frame.packet, track.width, track.height))
                return false;
            track.frameRate = reader.FrameRate();
            const std::vector<uint8_t> firstSound = sounding ? ReadAheadToSound(reader, ahead) : std::vector<uint8_t>{};
            if (!output.Open(track, firstSound, groupUs)) return false;
            opened = true;
            // The first picture written becomes time zero, and an equal previousPts makes its gap
            // zero.
            keyPts = frame.pts;
            previousPts = keyPts;
            // Measured from the key frame, not the requested start: a key frame at 9,200 ms and an
            // end at 20,000 ms allow 10,800,000 µs.
            rangeUs = endUs - groupUs;
            count.Read(pictures, groupUs);
        }
        const int64_t gapUs = static_cast<int64_t>(frame.pts - previousPts);
        // Only the excess over the limit is cut. With a limit of 500,000, a gap of 3,000,000 adds
        // 2,500,000 to the shift, so a picture 7,000,000 after the first, following one at
        // 4,000,000, is written at 4,500,000.
        if (range.frameGapLimitUs > 0 && gapUs > range.frameGapLimitUs) shiftUs += gapUs - range.frameGapLimitUs;
        previousPts = frame.pts;
        pictureUs = static_cast<int64_t>(frame.pts - keyPts) - shiftUs;
        if (!output.WriteVideo(*frame.packet, frame.key, pictureUs)) return false;
        lengthUs = std::max(lengthUs, pictureUs);
        count.Written(pictures, groupUs);
        // Pictures between the key frame and the requested start are reported as the start itself.
        ReportPosition(control, std::max<int64_t>(groupUs / 1000, range.startMs), stepMs, reportedMs);
    }
    // A wrong time stamp can stretch the output. With a range of 10,000,000 µs, a length of
    // 11,000,000 still passes and 11,500,000 fails.
    if (lengthUs > rangeUs + kMaxOverrunUs) {
        CLog::Write(CLog::GetInstance(), 1, "conversion: the output runs %lld ms past its range",
                    static_cast<long long>((lengthUs - rangeUs) / 1000));
        return false;
    }
    // If no key frame was found the output never opened, which is a failure too.
    return opened && !control.Cancelled() && WholeRange(reader, timeline_, 0, pictures, count, "conversion");
}

// One output picture per frame interval of the fastest channel from the start
// to the end, each cell the channel's latest picture due by half an interval
// after that time.
bool ConvertJob::ComposeChannels(const ConvertRange& range, int64_t endUs, ConvertOutput& output,
                                 JobThread& control) {
    std::array<std::shared_ptr<const ColourTables>, 8> colour;
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        // Copying the shared pointers keeps these tables alive for the run, even if SetColour
        // replaces them meanwhile.
        colour = colour_;
    }
    const int count = static_cast<int>(readers_.size());
    PictureComposer composer(ComposeLayoutFor(count, width_, height_));
    const ComposeLayout& layout = composer.Layout();
    EncoderSettings settings;
    settings.width = layout.Width();
    settings.height = layout.Height();
    // At the fastest channel's rate, so that every picture of every channel
    // finds an output picture of its own.
    settings.frameRate = 0;
    for (const auto& reader : readers_) settings.frameRate = std::max(settings.frameRate, reader->FrameRate());
    settings.gop = maxIFrame_;
    VideoEncoder encoder(settings);

    const int64_t startUs = int64_t{range.startMs} * 1000;
    const PictureRange pictures = PicturesOf(range, endUs, timeline_.DurationUs());
    const bool informing = output.TakesInfo();
    std::vector<std::unique_ptr<ComposedChannel>> channels;
    for (int i = 0; i < count; ++i) {
        channels.push_back(std::make_unique<ComposedChannel>(*readers_[static_cast<size_t>(i)], timeline_, i, pictures,
                                                             DecoderThreadsFor(count), i == soundIndex_,
                                                             informing && i == timeline_.Master()));
        // Each channel stands at the start before any frame is taken from it.
        if (!channels.back()->SeekTo(startUs)) return false;
    }
    // Needed before the first tick, because drain opens the output with the first packet and the
    // sound track is described at that point.
    const std::vector<uint8_t> firstSound =
        soundIndex_ >= 0 ? channels[static_cast<size_t>(soundIndex_)]->FirstSound() : std::vector<uint8_t>{};

    const int64_t stepMs = std::max<int64_t>(kMinProgressStepMs, (endUs / 1000 - range.startMs) / 100);
    int64_t reportedMs = -stepMs;
    const double intervalUs = 1e6 / settings.frameRate;
    // A picture due within half an interval after a tick goes into it, so
    // that pictures whose times waver around the ticks, or lie between them,
    // each find one.
    const int64_t dueWithinUs = std::llround(intervalUs / 2);
    // An encoder may hold pictures back and return them in another order, so times are looked up
    // by the index that comes back as the packet's pts.
    std::map<int64_t, int64_t> timeOfIndex;  // output time of each picture sent, until its packet comes
    TimedFrames extras;                      // sound and information frames not yet due
    bool opened = false;
    auto drain = [&] {
        AVPacketPtr packet;
        // One picture sent may yield no packet or several, so this takes all that are ready.
        while (encoder.Receive(packet)) {
            if (!opened) {
                // The track is described from the encoder and its first packet, so opening cannot
                // happen earlier.
                if (!output.Open(EncodedTrack(encoder, settings, *packet), firstSound, startUs)) return false;
                opened = true;
            }
            const auto time = timeOfIndex.find(packet->pts);
            // A packet with an unknown index has no output time, so the conversion fails.
            if (time == timeOfIndex.end()) return false;
            const int64_t videoUs = time->second;
            timeOfIndex.erase(time);
            // Sound and information due by this picture's time follow it, which keeps the tracks
            // interleaved.
            if (!output.WriteVideo(*packet, (packet->flags & AV_PKT_FLAG_KEY) != 0, videoUs) ||
                !extras.WriteDue(output, videoUs))
                return false;
        }
        return true;
    };

    int64_t shiftUs = 0;  // the time taken out of the first channel's longer gaps so far
    int64_t index = 0;
    for (int64_t tick = 0; !control.Cancelled(); ++tick) {
        // Computed from the tick number, not by adding intervals, so rounding does not build up:
        // at 30 pictures a second tick 3 falls on 100,000 µs, not 99,999.
        int64_t atUs = startUs + std::llround(tick * intervalUs) + shiftUs;
        if (atUs >= endUs && tick > 0) break;  // a range of no length still gets its first picture
        if (range.frameGapLimitUs > 0) {
            // Called for its effect: it brings the first channel to this time, so the two queries
            // below describe the pictures around it.
            channels[0]->PictureAt(atUs);
            const int64_t shownUs = channels[0]->PictureUs();
            const int64_t nextUs = channels[0]->NextPictureUs();
            // With a limit of 500,000, pictures at 4,000,000 and 7,000,000 and 40,000 between
            // ticks, the old picture stays up to tick 4,480,000. At 4,520,000 the shift grows by
            // 2,480,000 and the time jumps to 7,000,000, while the output time, which subtracts
            // the shift, runs on evenly.
            if (shownUs >= 0 && nextUs > atUs && nextUs - shownUs > range.frameGapLimitUs &&
                atUs > shownUs + range.frameGapLimitUs) {
                shiftUs += nextUs - atUs;
                atUs = nextUs;
            }
        }
        // The encoder may still refer to the buffers of the picture sent before, so they must be
        // writable before any cell changes.
        if (!composer.Writable()) return false;
        for (int i = 0; i < count; ++i) {
            ComposedChannel& channel = *channels[static_cast<size_t>(i)];
            // At 25 pictures a second this looks 20,000 µs ahead, so the tick at 80,000 shows a
            // picture due at 95,000.
            const AVFrame* picture = channel.PictureAt(atUs + dueWithinUs);
            if (picture) {
                // Colour exists for the first eight positions only; later ones are placed as
                // decoded.
                composer.Place(i, *picture, i < 8 ? colour[static_cast<size_t>(i)] : nullptr);
                channel.Placed();
            } else {
                composer.Blank(i);
            }
            // While looking for its picture the channel sets aside the sound or information frames
            // it was asked to keep.
            for (MediaFrame& frame : channels[static_cast<size_t>(i)]->Kept()) {
                const int64_t groupUs = timeline_.GroupTimeOf(i, frame.pts);
                // Reading can begin before the start and run past the end, so frames outside the
                // range are dropped here.
                if (groupUs < startUs || groupUs >= endUs) continue;
                // Uses the same zero and shift as the pictures, so the two stay together across
                // shortened gaps.
                extras.Add(groupUs - startUs - shiftUs, std::move(frame));
            }
            channels[static_cast<size_t>(i)]->Kept().clear();
        }
        // Stored before sending, since drain may already receive this picture's packet.
        timeOfIndex[index] = atUs - startUs - shiftUs;
        if (!encoder.Send(&composer.Picture(), index++) || !drain()) return false;
        ReportPosition(control, atUs / 1000, stepMs, reportedMs);
    }
    // A null picture flushes the encoder, and the last drain writes the packets it was still
    // holding.
    if (control.Cancelled() || !encoder.Send(nullptr, index) || !drain()) return false;
    // Each channel placed every picture it has of the range.
    for (int i = 0; i < count; ++i) {
        const PictureCount& placed =
            channels[static_cast<size_t>(i)]->CountRest([&control] { return control.Cancelled(); });
        // Cancellation is tested first because it can cut the count short.
        if (control.Cancelled() ||
            !WholeRange(*readers_[static_cast<size_t>(i)], timeline_, i, pictures, placed, "conversion"))
            return false;
    }
    // Frames later than the last picture never came due in drain, so they are written here.
    return opened && extras.WriteAll(output);
}

bool ConvertJob::WriteDescription(const ConvertRange& range, int64_t endUs, OutputFile& file) {
    Description description;
    for (size_t i = 0; i < paths_.size(); ++i) description.sources.push_back({paths_[i], channels_[i]});
    description.from = ClockTimeAfter(timeline_.Start(), range.startMs);
    // Uses the clamped end, so the text names the time the output really covers.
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
    // fclose runs even after a failed write, and its result counts because buffered bytes may
    // reach the disk only then.
    return std::fclose(out) == 0 && written;
}

}  // namespace zentho
