/*
 * Drives a media module's file-writing exports to produce one recorder file. Create obtains the
 * module's writer handle; Open describes the picture, then the sound, then the header block; after
 * that video, sound and information frames all go through WriteFrame, which stamps them and hands
 * them to the module. Open also settles what the later writes depend on: the clock time of the
 * output start, whether sound is written at all and the rate passed with it. The handle is closed
 * once, by Finish or else by the destructor, and without it Open and WriteFrame fail.
 */
#include "outside/zentho/convert/recorder_writer_output.h"

#include <cstring>
#include <limits>

#include "foundation/helpers/log.h"
#include "outside/zentho/media/audio_block_splitter.h"

namespace zentho {

namespace {

constexpr char kVideoCodec[] = "H264";
// A header block of nothing but zeros: readers want one, and without the
// source's they take the start from the file's name.
constexpr size_t kBlankHeadSize = 116;

// kbitPerSecond matters only in the default branch, which takes G.726 and any coding not named
// above it. G.711 derives its own rate, 8000 Hz giving 8000 * 8 = 64000 bit/s, and PCM leaves
// bitRate at zero.
ZIDERO_AUDIO_PARAM AudioParamOf(const AudioFormat& format, int kbitPerSecond) {
    ZIDERO_AUDIO_PARAM param{};
    param.channels = static_cast<uint32_t>(format.channels);
    param.sampleRate = static_cast<uint32_t>(format.sampleRate);
    switch (format.coding) {
    case AudioCoding::Pcm:
        param.audioType = ZIDERO_AUDIO_TYPE_PCM;
        param.bitsPerSample = 16;
        break;
    case AudioCoding::ALaw:
    case AudioCoding::MuLaw:
        param.audioType = format.coding == AudioCoding::ALaw ? ZIDERO_AUDIO_TYPE_G711A : ZIDERO_AUDIO_TYPE_G711U;
        param.bitsPerSample = 8;
        param.bitRate = static_cast<uint32_t>(format.sampleRate * 8);
        break;
    default:
        param.audioType = ZIDERO_AUDIO_TYPE_G726;
        param.bitsPerSample = 16;  // as the recorders describe their G.726
        param.value12 = static_cast<uint16_t>(kbitPerSecond);
        param.bitRate = static_cast<uint32_t>(kbitPerSecond * 1000);
        break;
    }
    return param;
}

}  // namespace

std::unique_ptr<RecorderWriterOutput> RecorderWriterOutput::Create(const LoadedModule& module,
                                                                   const std::string& path,
                                                                   RecorderWriterSetup setup) {
    const MediaSourceApi& api = module.api;
    // All six exports are checked before a writer exists, so the later methods call them unchecked
    // and a module lacking one leaves no writer to close.
    if (!api.ZIDERO_InitWriteFile || !api.ZIDERO_WriteFileVideoParam || !api.ZIDERO_WriteFileAudioParam ||
        !api.ZIDERO_WriteFileHeadParam || !api.ZIDERO_WriteFileWriteFrame || !api.ZIDERO_WriteFileCloseFile)
        return nullptr;
    void* writer = module.Call("ZIDERO_InitWriteFile", static_cast<void*>(nullptr),
                               [&] { return api.ZIDERO_InitWriteFile(path.c_str()); });
    if (!writer) return nullptr;
    return std::unique_ptr<RecorderWriterOutput>(new RecorderWriterOutput(module, writer, std::move(setup)));
}

RecorderWriterOutput::RecorderWriterOutput(const LoadedModule& module, void* writer, RecorderWriterSetup setup)
    : module_(module), writer_(writer), setup_(std::move(setup)) {}

RecorderWriterOutput::~RecorderWriterOutput() { Close(); }

bool RecorderWriterOutput::Close() {
    if (!writer_) return true;
    // The member is cleared before the call, so the destructor running after Finish finds nothing
    // to close, and a failed close is not tried again.
    void* writer = writer_;
    writer_ = nullptr;
    return module_.Call("ZIDERO_WriteFileCloseFile", 1,
                        [&] { return module_.api.ZIDERO_WriteFileCloseFile(writer); }) == 0;
}

bool RecorderWriterOutput::Open(const VideoTrack& video, const std::vector<uint8_t>& firstSound,
                                int64_t startGroupUs) {
    if (!writer_ || video.codec != AV_CODEC_ID_H264) return false;
    // Frame times count from the output start; this base turns them into clock times. With the
    // group starting at clock C and the output 5 s into it, a frame at 40,000 µs is stamped C +
    // 5,040,000.
    startClockUs_ = setup_.groupStartClockUs + startGroupUs;
    const MediaSourceApi& api = module_.api;
    ZIDERO_VIDEO_PARAM videoParam{};
    videoParam.width = static_cast<uint32_t>(video.width);
    videoParam.height = static_cast<uint32_t>(video.height);
    // Rounded to the nearest whole rate: 29.97 becomes 30 and 12.5 becomes 13.
    videoParam.frameRate = static_cast<uint32_t>(video.frameRate + 0.5);
    std::memcpy(videoParam.codec, kVideoCodec, sizeof kVideoCodec);
    if (module_.Call("ZIDERO_WriteFileVideoParam", 1,
                     [&] { return api.ZIDERO_WriteFileVideoParam(writer_, &videoParam, 0); }) != 0)
        return false;
    // Without a first sound frame no sound is described, and WriteSound then drops whatever sound
    // comes later while still reporting success.
    if (setup_.sound && !firstSound.empty()) {
        int kbitPerSecond = 0;
        if (setup_.sound->coding == AudioCoding::G726) {
            const G726Packing packing = G726PackingOf(*setup_.sound, firstSound.data(), firstSound.size());
            // A bit rate of 0 means none could be told from the frame. With g726BitRateOnly at
            // 16000, sound found to run at 32000 fails as well.
            if (packing.bitRate == 0 || (setup_.g726BitRateOnly != 0 && packing.bitRate != setup_.g726BitRateOnly)) {
                CLog::Write(CLog::GetInstance(), 2,
                            "recorder file: the source's sound (%s, %d bit/s) has no place in it",
                            SoundKindName(*setup_.sound).c_str(), packing.bitRate);
                return false;
            }
            kbitPerSecond = packing.bitRate / 1000;
            // Blocks are written one by one at the rates the writers split by;
            // bare G.726 goes whole, frame by frame.
            if (packing.blocks) audioRate_ = kbitPerSecond;
        }
        const ZIDERO_AUDIO_PARAM audioParam = AudioParamOf(*setup_.sound, kbitPerSecond);
        if (module_.Call("ZIDERO_WriteFileAudioParam", 1,
                         [&] { return api.ZIDERO_WriteFileAudioParam(writer_, &audioParam, 0); }) != 0)
            return false;
        sounding_ = true;
    }
    std::vector<uint8_t> head = setup_.head;
    if (head.empty()) head.assign(kBlankHeadSize, 0);
    return module_.Call("ZIDERO_WriteFileHeadParam", 1, [&] {
               return api.ZIDERO_WriteFileHeadParam(writer_, head.data(), static_cast<uint32_t>(head.size()));
           }) == 0;
}

bool RecorderWriterOutput::WriteFrame(uint32_t type, const uint8_t* data, size_t size, int64_t timeUs,
                                      int audioRate, int blockSize) {
    // Both values are narrowed below, so they are checked first: the size must fit 32 bits, and
    // the time in ms a signed 32-bit integer, which ends at 2,147,483,647 ms, a little under 25
    // days.
    if (!writer_ || size > std::numeric_limits<uint32_t>::max() || timeUs / 1000 > std::numeric_limits<int32_t>::max())
        return false;
    ZIDERO_FRAME frame{};
    frame.type = type;
    frame.data = const_cast<uint8_t*>(data);  // the writers only read it
    frame.size = static_cast<uint32_t>(size);
    frame.pts = static_cast<uint64_t>(startClockUs_ + timeUs);
    // The module gets two times for each frame: the clock time in µs in pts, and this one in whole
    // ms from the output start, cut rather than rounded, so 40,999 µs gives 40.
    const auto timeMs = static_cast<int32_t>(timeUs / 1000);
    return module_.Call("ZIDERO_WriteFileWriteFrame", 1, [&] {
               return module_.api.ZIDERO_WriteFileWriteFrame(writer_, &frame, audioRate, blockSize, timeMs);
           }) == 0;
}

bool RecorderWriterOutput::WriteVideo(const AVPacket& packet, bool key, int64_t timeUs) {
    return WriteFrame(key ? ZIDERO_FRAME_KEY_VIDEO : ZIDERO_FRAME_VIDEO, packet.data,
                      static_cast<size_t>(packet.size), timeUs, 0, 0);
}

bool RecorderWriterOutput::WriteSound(const uint8_t* data, size_t size, int64_t timeUs) {
    if (!sounding_) return true;
    return WriteFrame(ZIDERO_FRAME_AUDIO, data, size, timeUs, audioRate_, static_cast<int>(size));
}

bool RecorderWriterOutput::WriteInfo(const std::vector<uint8_t>& record, int64_t timeUs) {
    // Leaving a record out counts as success, so false from here means that the write itself
    // failed.
    std::vector<uint8_t> block;
    // A record that does not hold what its flags announce is left out.
    if (!EncodeRecorderInfoBlock(record.data(), record.size(), setup_.units, block)) return true;
    return WriteFrame(ZIDERO_FRAME_INFO, block.data(), block.size(), timeUs, 0, 0);
}

bool RecorderWriterOutput::Finish() { return Close(); }

}  // namespace zentho
