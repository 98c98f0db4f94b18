#include "outside/aviro/avi_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/helpers/log.h"
#include "outside/aviro/avi_error.h"
#include "outside/aviro/avi_file_io.h"
#include "platform/core/atomic_file.h"

using namespace aviro;  // this file only

namespace {

// Added to a frame's time and size to make the check value of its time chunk.
constexpr uint64_t kCheckAddend = 0x5A17;
constexpr uint32_t kMainHeaderSizeRecording = 56;
constexpr uint32_t kMainHeaderSizeFinished = 72;
constexpr uint32_t kStreamListSize = 116;
constexpr uint32_t kAudioListSize = 100;
constexpr uint32_t kInfoFieldSize = 64;
constexpr uint32_t kQualityDefault = 0xFFFFFFFF;

void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// The bytes of the 4-byte heads (00 01 n 00, n 16-bit words follow) when an
// audio chunk is the recorders' G.726 blocks and nothing else; else 0.
uint64_t RecorderBlockHeadBytes(const uint8_t* data, uint32_t size) {
    constexpr uint32_t kHead = 4;
    uint64_t heads = 0;
    uint32_t at = 0;
    while (size - at >= kHead && data[at] == 0x00 && data[at + 1] == 0x01 && data[at + 3] == 0x00 &&
           size - at - kHead >= 2u * data[at + 2]) {
        at += kHead + 2u * data[at + 2];
        heads += kHead;
    }
    return at == size ? heads : 0;
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
void Patch32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::unique_ptr<AviOutput> AviOutput::Create(const std::string& path, const AviOutputOptions& options) {
    std::string temporary;
    const int fd = core::CreateTemporaryBeside(path, temporary);
    if (fd < 0) {
        AVIRO_FAIL(kAviErrOpen);
        return nullptr;
    }
    return std::unique_ptr<AviOutput>(new AviOutput(path, temporary, fd, options));
}

AviOutput::AviOutput(std::string path, std::string temporary, int fd, const AviOutputOptions& options)
    : path_(std::move(path)), temporary_(std::move(temporary)), fd_(fd), options_(options) {}

AviOutput::~AviOutput() {
    if (fd_ >= 0) close(fd_);
    if (!finished_ && !temporary_.empty()) unlink(temporary_.c_str());
}

int AviOutput::Fail(int error, int line) {
    if (error_ == 0) {
        error_ = error;
        SetError(error, line);
    }
    return error_;
}

int AviOutput::SetIndex(bool on) {
    if (error_ != 0) return error_;
    indexOn_ = on;
    return 0;
}

int AviOutput::SetVideo(uint32_t width, uint32_t height, double frameRate, const char* codec) {
    if (error_ != 0) return error_;
    if (started_) return Fail(kAviErrNotPermitted, __LINE__);
    width_ = width;
    height_ = height;
    frameRate_ = frameRate;
    char code[4] = {};
    if (codec != nullptr) memcpy(code, codec, strnlen(codec, 4));
    codec_ = FourCC(code);
    return 0;
}

int AviOutput::SetAudio(uint32_t channels, uint32_t sampleRate, uint32_t bits, uint32_t formatTag,
                        uint32_t bitRate) {
    if (error_ != 0) return error_;
    if (started_) return Fail(kAviErrNotPermitted, __LINE__);
    hasAudio_ = true;
    audio_ = AviAudioTrack{};
    audio_.channels = channels;
    audio_.sampleRate = sampleRate;
    audio_.bits = bits;
    audio_.formatTag = formatTag;
    audio_.bitRate = bitRate;
    audio_.chunkId = StreamChunkId(1, "wb");
    return 0;
}

int AviOutput::WriteHead(const uint8_t* head, uint32_t length) {
    if (error_ != 0) return error_;
    if (started_ || blockLength_ != 0 || head == nullptr) return Fail(kAviErrNotPermitted, __LINE__);
    std::vector<uint8_t> bytes(head, head + length);
    // Key frames said to be enciphered need the key block at 336-351.
    constexpr size_t kFlagsAt = 7, kKeyBlockEnd = 352;
    if (bytes.size() > kFlagsAt && bytes.size() < kKeyBlockEnd) bytes[kFlagsAt] &= 0x7F;
    if (options_.inlineShortHead && length <= kBlockSize) {
        memcpy(block_, bytes.data(), length);
        blockLength_ = length;
        return 0;
    }
    memcpy(block_, kExtendMarker, kExtendMarkerLength);
    blockLength_ = kExtendMarkerLength;
    if (!WriteChunk(kExtHeaderChunk, bytes.data(), length)) return Fail(kAviErrWrite, __LINE__);
    return 0;
}

bool AviOutput::StartMovie() {
    if (started_) return true;
    started_ = true;
    return WriteHeaderRegion(false);
}

bool AviOutput::WriteChunk(uint32_t id, const uint8_t* data, uint32_t size) {
    std::vector<uint8_t> bytes;
    bytes.reserve(8 + size + 1);
    Put32(bytes, id);
    Put32(bytes, size);
    if (size > 0) bytes.insert(bytes.end(), data, data + size);
    if (size & 1) bytes.push_back(0);
    if (!WriteAt(fd_, position_, bytes.data(), bytes.size())) return false;
    position_ += bytes.size();
    return true;
}

void AviOutput::AddEntry(uint32_t a, uint32_t b, uint64_t c) {
    Put32(piece_, a);
    Put32(piece_, b);
    Put64(piece_, c);
    ++pieceEntries_;
}

bool AviOutput::FlushPiece() {
    if (pieceEntries_ == 0) return true;
    if (pieces_.size() == kMaxPieces) return false;
    // A filler chunk around the piece: plain AVI readers that walk the
    // movie list chunk by chunk skip it instead of taking its entries for
    // frames.
    std::vector<uint8_t> filler;
    Put32(filler, FourCC("JUNK"));
    Put32(filler, static_cast<uint32_t>(8 + piece_.size()));
    if (!WriteAt(fd_, position_, filler.data(), filler.size())) return false;
    position_ += filler.size();
    const uint64_t at = position_;
    if (!WriteChunk(kPieceChunk, piece_.data(), static_cast<uint32_t>(piece_.size()))) return false;
    pieces_.push_back(static_cast<uint32_t>(at));
    uint8_t slot[4];
    for (int i = 0; i < 4; ++i) slot[i] = static_cast<uint8_t>(at >> (8 * i));
    if (!WriteAt(fd_, kPieceTableAt + 4 * (pieces_.size() - 1), slot, 4)) return false;
    piece_.clear();
    pieceEntries_ = 0;
    return true;
}

int AviOutput::WriteFrame(const uint8_t* data, uint32_t size, int kind, bool key, uint64_t time) {
    if (error_ != 0) return error_;
    if (data == nullptr && size != 0) return Fail(kAviErrNotPermitted, __LINE__);
    if (kind < kAviFrameVideo || kind > kAviFrameAlarm) return Fail(kAviErrNotPermitted, __LINE__);
    if (kind == kAviFrameAudio && !hasAudio_) return 0;
    if (position_ + kEntrySize * pieceEntries_ + size + 40 > options_.sizeLimit)
        return Fail(kAviErrSizeLimit, __LINE__);
    if (!StartMovie()) return Fail(kAviErrWrite, __LINE__);
    const uint64_t at = position_;
    const uint32_t offset = static_cast<uint32_t>(at);
    uint32_t id = 0;
    switch (kind) {
        case kAviFrameVideo: id = kVideoChunk; break;
        case kAviFrameAudio: id = audio_.chunkId; break;
        case kAviFrameInfo: id = kInfoChunk; break;
        default: id = kAlarmChunk; break;
    }
    if (!WriteChunk(id, data, size)) return Fail(kAviErrWrite, __LINE__);
    if (kind == kAviFrameVideo) {
        std::vector<uint8_t> stamp;
        Put64(stamp, time);
        Put64(stamp, time + size + kCheckAddend);
        if (!WriteChunk(key ? kKeyTimeChunk : kTimeChunk, stamp.data(), static_cast<uint32_t>(stamp.size())))
            return Fail(kAviErrWrite, __LINE__);
        ++videoFrames_;
    } else if (kind == kAviFrameAudio) {
        audioBytes_ += size;
        if (audio_.formatTag == kG726FormatTag) audioHeadBytes_ += RecorderBlockHeadBytes(data, size);
    }
    if (!indexOn_ || kind == kAviFrameInfo) return 0;
    if (kind == kAviFrameVideo && key) {
        AddEntry(offset, size, time);
        keys_.push_back({at, size, time, 0});
    }
    if (kind == kAviFrameAlarm) {
        AddEntry(kAlarmChunk, 0, offset | static_cast<uint64_t>(size) << 32);
        alarms_.push_back({at, size});
    } else {
        const uint32_t flags = kind == kAviFrameVideo && key ? kEntryKeyFlag : 0;
        AddEntry(id, flags, offset | static_cast<uint64_t>(size) << 32);
        chunkEntries_.push_back({id, flags, offset, size});
    }
    if (pieceEntries_ >= kPieceEntries) {
        if (pieces_.size() == kMaxPieces) return Fail(kAviErrSizeLimit, __LINE__);
        if (!FlushPiece()) return Fail(kAviErrWriteIndex, __LINE__);
    }
    return 0;
}

std::vector<uint8_t> AviOutput::BuildHeaderRegion(bool finished) const {
    std::vector<uint8_t> out;
    out.reserve(kHeaderRegion);
    const uint32_t streams = hasAudio_ ? 2 : 1;
    const uint64_t headerEnd = kStreamListsAt + 8 + kStreamListSize + (hasAudio_ ? kAudioListSize : 0);
    PutTag(out, "RIFF");
    Put32(out, finished ? static_cast<uint32_t>(position_ - 8) : kPlaceholderSize);
    PutTag(out, "AVI ");
    PutTag(out, "LIST");
    Put32(out, static_cast<uint32_t>(headerEnd - 20));
    PutTag(out, "hdrl");
    PutTag(out, "avih");
    Put32(out, finished ? kMainHeaderSizeFinished : kMainHeaderSizeRecording);
    Put32(out, frameRate_ < 0.001 ? 0 : static_cast<uint32_t>(std::lround(1e6 / frameRate_)));
    Put32(out, 0);
    Put32(out, 0);
    // A finished file with "idx1" is read through it: its movie list holds
    // chunks of no stream.
    Put32(out, finished && options_.finishCode == 1 ? kFlagsMustUseIndex : kFlagsIndexInterleaved);
    Put32(out, finished ? static_cast<uint32_t>(videoFrames_) : 0);
    Put32(out, 0);
    Put32(out, streams);
    Put32(out, 0);
    Put32(out, width_);
    Put32(out, height_);
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    const char* tag = !finished ? "qel1" : options_.finishCode == 1 ? "qel2" : "qel3";
    PutTag(out, tag);
    Put32(out, blockLength_);
    out.insert(out.end(), block_, block_ + kBlockSize);

    PutTag(out, "LIST");
    Put32(out, kStreamListSize);
    PutTag(out, "strl");
    PutTag(out, "strh");
    Put32(out, 56);
    PutTag(out, "vids");
    Put32(out, codec_);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 1000000);
    Put32(out, static_cast<uint32_t>(std::llround(frameRate_ * 1e6)));
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(videoFrames_));
    Put32(out, 0);
    Put32(out, kQualityDefault);
    Put32(out, 0);
    Put64(out, 0);
    PutTag(out, "strf");
    Put32(out, 40);
    Put32(out, 40);
    Put32(out, width_);
    Put32(out, height_);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, codec_);
    Put32(out, width_ * height_ * 3);
    for (int i = 0; i < 4; ++i) Put32(out, 0);

    if (hasAudio_) {
        const uint32_t bytesPerSecond = audio_.bitRate * 125;
        // The recorders' G.726 blocks carry heads besides the sound: the
        // stream's byte rate counts them, so its length is the sound's.
        const uint64_t soundBytes = audioBytes_ - audioHeadBytes_;
        const uint32_t streamRate =
            audioHeadBytes_ == 0 || soundBytes == 0
                ? bytesPerSecond
                : static_cast<uint32_t>((uint64_t{bytesPerSecond} * audioBytes_ + soundBytes / 2) / soundBytes);
        PutTag(out, "LIST");
        Put32(out, kAudioListSize - 8);
        PutTag(out, "strl");
        PutTag(out, "strh");
        Put32(out, 56);
        PutTag(out, "auds");
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 1);
        Put32(out, streamRate);
        Put32(out, 0);
        Put32(out, static_cast<uint32_t>(audioBytes_));
        Put32(out, 0);
        Put32(out, kQualityDefault);
        Put32(out, 1);
        Put64(out, 0);
        PutTag(out, "strf");
        Put32(out, 16);
        Put16(out, static_cast<uint16_t>(audio_.formatTag));
        Put16(out, static_cast<uint16_t>(audio_.channels));
        Put32(out, audio_.sampleRate);
        Put32(out, bytesPerSecond);
        Put16(out, 1);
        Put16(out, static_cast<uint16_t>(audio_.bits));
    }
    if (finished) {
        PutTag(out, "LIST");
        Put32(out, 4 + 8 + kInfoFieldSize);
        PutTag(out, "INFO");
        PutTag(out, "ISFT");
        Put32(out, kInfoFieldSize);
        out.insert(out.end(), kInfoFieldSize, 0);
    }
    if (out.size() + 8 > kPieceTableAt) return {};
    PutTag(out, "JUNK");
    Put32(out, static_cast<uint32_t>(kMovieListAt - out.size() - 4));
    out.resize(kMovieListAt, 0);
    for (size_t i = 0; i < pieces_.size(); ++i) Patch32(out, kPieceTableAt + 4 * i, pieces_[i]);
    PutTag(out, "LIST");
    Put32(out, finished ? static_cast<uint32_t>(movieEnd_ - (kMovieListAt + 8)) : kPlaceholderSize);
    PutTag(out, "movi");
    return out;
}

bool AviOutput::WriteHeaderRegion(bool finished) {
    const std::vector<uint8_t> region = BuildHeaderRegion(finished);
    if (region.empty()) {
        CLog::Write(CLog::GetInstance(), 2, "AVI_close_output_file: # of header bytes too small");
        return false;
    }
    return WriteAt(fd_, 0, region.data(), region.size());
}

bool AviOutput::WriteEntries(uint32_t id, const std::vector<uint8_t>& bytes) {
    return WriteChunk(id, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

int AviOutput::Finish() {
    if (error_ != 0) return error_;
    if (!StartMovie() || !FlushPiece()) return Fail(kAviErrWriteIndex, __LINE__);
    movieEnd_ = position_;
    std::vector<uint8_t> alarms, keys, chunks;
    for (const AviAlarmEntry& alarm : alarms_) {
        Put32(alarms, kAlarmChunk);
        Put32(alarms, 0);
        Put32(alarms, static_cast<uint32_t>(alarm.offset));
        Put32(alarms, alarm.size);
    }
    for (const AviKeyEntry& key : keys_) {
        Put32(keys, static_cast<uint32_t>(key.offset));
        Put32(keys, key.size);
        Put64(keys, key.time);
    }
    if (!WriteEntries(FourCC("aidx"), alarms) || !WriteEntries(FourCC("kidx"), keys))
        return Fail(kAviErrWriteIndex, __LINE__);
    if (options_.finishCode == 1) {
        // Offsets from the movie list's type, as plain AVI readers expect.
        for (const AviChunkEntry& entry : chunkEntries_) {
            Put32(chunks, entry.id);
            Put32(chunks, entry.flags);
            Put32(chunks, static_cast<uint32_t>(entry.offset - (kMovieListAt + 8)));
            Put32(chunks, entry.size);
        }
        if (!WriteEntries(FourCC("idx1"), chunks)) return Fail(kAviErrWriteIndex, __LINE__);
    }
    if (!WriteHeaderRegion(true)) return Fail(kAviErrWrite, __LINE__);
    if (ftruncate(fd_, static_cast<off_t>(position_)) != 0) return Fail(kAviErrWrite, __LINE__);
    return Rename();
}

int AviOutput::StopUnfinished() {
    if (error_ != 0) return error_;
    if (!StartMovie()) return Fail(kAviErrWrite, __LINE__);
    return Rename();
}

int AviOutput::Rename() {
    if (fsync(fd_) != 0 || close(fd_) != 0) {
        fd_ = -1;
        return Fail(kAviErrClose, __LINE__);
    }
    fd_ = -1;
    if (rename(temporary_.c_str(), path_.c_str()) != 0) return Fail(kAviErrClose, __LINE__);
    finished_ = true;
    return 0;
}

void AviOutput::Abandon() {
    if (error_ == 0) error_ = kAviErrNotPermitted;
}
