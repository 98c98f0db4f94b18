/*
 * Reads the front of an ASF file into a FileLayout. ReadFileLayout loads the header object into
 * memory and ParseHeaderChildren hands its children to the parsers for file properties, streams
 * and stream parameters. ReadDataObjectHeader comes last because it divides by the packet size
 * found in the header. Malformed input ends in ASF_E_FORMAT and encrypted content in
 * ASF_E_ENCRYPTED, while a single stream that can't be described is merely left out. The lookup
 * methods then search the streams in header order.
 */
#include "outside/asfex/file_layout.h"

#include <algorithm>
#include <span>

#include "outside/asfex/asf_guids.h"
#include "platform/core/byte_reader.h"

namespace asfex {
namespace {

// Identifier (16 bytes), size (8), child count (4) and two reserved bytes. The count is not used:
// children are read until the bytes run out.
constexpr size_t kHeaderObjectFixedSize = 30;
constexpr uint16_t kEncryptedStreamFlag = 0x8000;

bool ReadGuid(core::ByteReader& reader, Guid& guid) {
    return reader.ReadBytes(guid.bytes.data(), guid.bytes.size());
}

// One object inside the header: its identifier and its body.
struct HeaderChild {
    Guid id;
    // A view into the buffer owned by ReadFileLayout, so anything kept beyond the parse has to be
    // copied.
    std::span<const uint8_t> body;
};

// Leaves the reader at the start of the next object. The stored size includes the 24-byte object
// header, so a size of 100 gives a body of 76 bytes.
bool NextChild(core::ByteReader& reader, HeaderChild& child) {
    uint64_t size = 0;
    if (!ReadGuid(reader, child.id) || !reader.ReadU64(size)) return false;
    // The first test keeps the subtraction from wrapping; the second keeps the body within the
    // header.
    if (size < kObjectHeaderSize || size - kObjectHeaderSize > reader.Remaining()) return false;
    return reader.ReadSpan(static_cast<size_t>(size - kObjectHeaderSize), child.body);
}

struct FileProperties {
    uint64_t playDuration = 0;
    uint32_t flags = 0;
    uint32_t packetSize = 0;
};

bool ParseFileProperties(std::span<const uint8_t> body, FileProperties& properties) {
    core::ByteReader reader(body);
    uint64_t playDuration = 0;
    uint32_t minPacket = 0;
    uint32_t maxPacket = 0;
    // File ID, file size, creation date, packet count; then send duration and preroll.
    if (!reader.Skip(16 + 8 + 8 + 8) || !reader.ReadU64(playDuration) || !reader.Skip(8 + 8) ||
        !reader.ReadU32(properties.flags) || !reader.ReadU32(minPacket) ||
        !reader.ReadU32(maxPacket))
        return false;
    // Packet n is located by multiplication, which needs one fixed size, so minimum and maximum
    // must agree. The lower bound also rules out a division by zero in ReadDataObjectHeader.
    if (minPacket != maxPacket || minPacket < kMinPacketSize || minPacket > kMaxPacketSize)
        return false;
    properties.packetSize = minPacket;
    properties.playDuration = playDuration;
    return true;
}

// BITMAPINFOHEADER follows; only the encoded image size is taken.
bool ParseVideoData(std::span<const uint8_t> data, StreamInfo& stream) {
    core::ByteReader reader(data);
    // Fields other than width and height keep these defaults unless ParseStreamParams finds a
    // block for the stream.
    stream.video = AsfVideoParams{};
    return reader.ReadU32(stream.video.width) && reader.ReadU32(stream.video.height);
}

// WAVEFORMATEX.
bool ParseAudioData(std::span<const uint8_t> data, StreamInfo& stream) {
    core::ByteReader reader(data);
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    if (!reader.ReadU16(formatTag) || !reader.ReadU16(channels) || !reader.ReadU32(sampleRate) ||
        !reader.Skip(4 + 2) || !reader.ReadU16(bitsPerSample))
        return false;
    // The tag becomes 1 whatever the file says; formatTag is read only to move the reader on. A
    // matching block in ParseStreamParams replaces these values later.
    stream.audio = AsfAudioParams{1, channels, sampleRate, 0, 0, bitsPerSample};
    return true;
}

// Major type, subtype, three sample fields, format type, then the sized format data.
bool ParseBinaryData(std::span<const uint8_t> data, StreamInfo& stream) {
    core::ByteReader reader(data);
    uint32_t formatSize = 0;
    std::span<const uint8_t> format;
    // The skipped fields take 60 bytes, then comes the length. A length beyond the remaining data
    // fails the read, and the caller leaves the stream out.
    if (!reader.Skip(16 + 16 + 4 + 4 + 4 + 16) || !reader.ReadU32(formatSize) ||
        !reader.ReadSpan(formatSize, format))
        return false;
    // Copied, because the span points into the header buffer, which is gone once ReadFileLayout
    // returns.
    stream.headerBlock.assign(format.begin(), format.end());
    return true;
}

// Streams that cannot be described are left out, so their payloads are skipped.
int ParseStreamProperties(std::span<const uint8_t> body, FileLayout& layout) {
    // Returns 0 also for a stream that is skipped; only a body too short for its fields or an
    // encrypted stream fails the whole file.
    core::ByteReader reader(body);
    Guid type{};
    uint32_t typeDataLength = 0;
    uint32_t correctionLength = 0;
    uint16_t flags = 0;
    std::span<const uint8_t> typeData;
    // Error correction type, time offset; reserved after the flags.
    if (!ReadGuid(reader, type) || !reader.Skip(16 + 8) || !reader.ReadU32(typeDataLength) ||
        !reader.ReadU32(correctionLength) || !reader.ReadU16(flags) || !reader.Skip(4) ||
        !reader.ReadSpan(typeDataLength, typeData))
        return ASF_E_FORMAT;
    if (flags & kEncryptedStreamFlag) return ASF_E_ENCRYPTED;

    StreamInfo stream;
    // The low seven bits hold the number, so flags of 0x0003 mean stream 3. The result is at most
    // 127, which fits the 128 slots of FrameAssembler.
    stream.number = flags & 0x7F;
    // Of several streams with the same number the first one stays.
    if (stream.number == 0 || layout.FindStream(stream.number)) return 0;
    // Stays true for an unknown media type: such a stream is listed with kind Other.
    bool described = true;
    if (type == kVideoMedia) {
        stream.kind = StreamKind::Video;
        described = ParseVideoData(typeData, stream);
    } else if (type == kAudioMedia) {
        stream.kind = StreamKind::Audio;
        described = ParseAudioData(typeData, stream);
    } else if (type == kBinaryMedia) {
        stream.kind = StreamKind::Binary;
        described = ParseBinaryData(typeData, stream);
    } else if (type == kCommandMedia) {
        stream.kind = StreamKind::Command;
        stream.headerBlock.assign(typeData.begin(), typeData.end());
    }
    if (described) layout.streams.push_back(std::move(stream));
    return 0;
}

// Entries of stream number, length and the block as the writer got it; an
// entry that does not fit its stream's kind is ignored.
void ParseStreamParams(std::span<const uint8_t> body, FileLayout& layout) {
    core::ByteReader reader(body);
    uint16_t number = 0;
    uint16_t length = 0;
    std::span<const uint8_t> block;
    // Ends at the first entry that is cut short; blocks already applied stay in effect. An empty
    // body, as when the header has no such object, does nothing.
    while (reader.ReadU16(number) && reader.ReadU16(length) && reader.ReadSpan(length, block)) {
        auto stream = std::find_if(layout.streams.begin(), layout.streams.end(),
                                   [&](const StreamInfo& s) { return s.number == number; });
        if (stream == layout.streams.end()) continue;
        core::ByteReader fields(block);
        if (stream->kind == StreamKind::Video && length == sizeof(AsfVideoParams)) {
            AsfVideoParams& v = stream->video;
            // The struct has at least these eight 32-bit fields, so a block of its size can't run
            // out here and the results need no check.
            for (uint32_t* field : {&v.tag, &v.width, &v.height, &v.value8, &v.value12,
                                    &v.frameRate, &v.value20, &v.value24})
                fields.ReadU32(*field);
        } else if (stream->kind == StreamKind::Audio && length == sizeof(AsfAudioParams)) {
            // Overwrites what ParseAudioData took from the stream's own format, the tag included.
            AsfAudioParams& a = stream->audio;
            fields.ReadU32(a.tag);
            fields.ReadU32(a.value0);
            fields.ReadU32(a.sampleRate);
            fields.ReadU32(a.value8);
            fields.ReadU16(a.value12);
            fields.ReadU16(a.bitsPerSample);
        }
    }
}

int ParseHeaderChildren(std::span<const uint8_t> children, FileLayout& layout) {
    core::ByteReader reader(children);
    FileProperties properties;
    bool haveProperties = false;
    std::span<const uint8_t> params;
    while (reader.Remaining() > 0) {
        HeaderChild child;
        // Leftover bytes too few for an object header also land here and fail the file.
        if (!NextChild(reader, child)) return ASF_E_FORMAT;
        if (child.id == kFilePropertiesObject) {
            if (!ParseFileProperties(child.body, properties)) return ASF_E_FORMAT;
            haveProperties = true;
        } else if (child.id == kStreamPropertiesObject) {
            if (const int result = ParseStreamProperties(child.body, layout)) return result;
        } else if (child.id == kContentEncryptionObject ||
                   child.id == kExtendedContentEncryptionObject) {
            return ASF_E_ENCRYPTED;
        } else if (child.id == kStreamParamsObject) {
            // Only noted here and parsed after the loop. If the object occurs twice, the last one
            // counts.
            params = child.body;
        }
    }
    if (!haveProperties) return ASF_E_FORMAT;
    // The blocks may come before the streams they describe.
    ParseStreamParams(params, layout);
    layout.packetSize = properties.packetSize;
    layout.playDuration = (properties.flags & kBroadcastFlag) ? 0 : properties.playDuration;
    return 0;
}

// The data object's size is 0 while a file is written live, and a file cut
// short holds fewer bytes than it says: then the packets run to the end of
// the file.
int ReadDataObjectHeader(const core::RandomAccessSource& source, uint64_t at, FileLayout& layout) {
    // Needs layout.packetSize, and `at` must be the offset directly behind the header object.
    uint8_t bytes[kDataObjectHeaderSize];
    if (!source.ReadExactly(at, bytes, sizeof bytes)) return ASF_E_FORMAT;
    core::ByteReader reader(bytes, sizeof bytes);
    Guid id{};
    uint64_t size = 0;
    ReadGuid(reader, id);
    reader.ReadU64(size);
    if (id != kDataObject) return ASF_E_FORMAT;

    layout.dataOffset = at + kDataObjectHeaderSize;
    const uint64_t fileSize = source.Size();
    // Compares against the bytes left instead of computing at + size first, which could overflow
    // for a huge size.
    if (size >= kDataObjectHeaderSize && size <= fileSize - at) {
        layout.dataEnd = at + size;
        layout.afterData = layout.dataEnd;
    } else {
        // afterData stays empty here, so KeyFrameIndex looks for no index.
        layout.dataEnd = fileSize;
    }
    const uint64_t dataBytes = layout.dataEnd - layout.dataOffset;
    // Rounds up to count a packet cut short: 1000 bytes in packets of 300 make 3 full ones plus
    // one of 100, so 4.
    layout.packetCount = dataBytes / layout.packetSize + (dataBytes % layout.packetSize ? 1 : 0);
    return 0;
}

}  // namespace

// The pointer refers into `streams` and is valid only until that vector changes. Null means no
// such stream.
const StreamInfo* FileLayout::FindStream(int number) const {
    for (const StreamInfo& stream : streams)
        if (stream.number == number) return &stream;
    return nullptr;
}

namespace {

template <typename Match>
const StreamInfo* FirstMatching(const std::vector<StreamInfo>& streams, Match match) {
    for (const StreamInfo& stream : streams)
        if (match(stream.kind)) return &stream;
    return nullptr;
}

}  // namespace

const StreamInfo* FileLayout::FirstVideo() const {
    return FirstMatching(streams, [](StreamKind kind) { return kind == StreamKind::Video; });
}

const StreamInfo* FileLayout::FirstAudio() const {
    return FirstMatching(streams, [](StreamKind kind) { return kind == StreamKind::Audio; });
}

const StreamInfo* FileLayout::FirstInformation() const {
    return FirstMatching(streams, [](StreamKind kind) {
        return kind == StreamKind::Binary || kind == StreamKind::Command;
    });
}

int ReadFileLayout(const core::RandomAccessSource& source, FileLayout& layout) {
    // A reused layout must start empty, or FindStream would take its old streams for duplicates of
    // the new ones.
    layout = FileLayout{};
    uint8_t fixed[kHeaderObjectFixedSize];
    if (!source.ReadExactly(0, fixed, sizeof fixed)) return ASF_E_FORMAT;
    core::ByteReader reader(fixed, sizeof fixed);
    Guid id{};
    uint64_t size = 0;
    ReadGuid(reader, id);
    reader.ReadU64(size);
    // The lower limit keeps the subtraction below from wrapping; the upper ones bound the
    // allocation.
    if (id != kHeaderObject || size < kHeaderObjectFixedSize || size > ASF_MAX_HEADER_OBJECT ||
        size > source.Size())
        return ASF_E_FORMAT;

    std::vector<uint8_t> children(static_cast<size_t>(size) - kHeaderObjectFixedSize);
    // The size was already found to lie within the source, so a failure here counts as a read
    // error, not a format error.
    if (!source.ReadExactly(kHeaderObjectFixedSize, children.data(), children.size())) return ASF_E_READ;
    if (const int result = ParseHeaderChildren(children, layout)) return result;
    // The header object starts at offset 0, so its size is also the offset of the data object.
    return ReadDataObjectHeader(source, size, layout);
}

}  // namespace asfex
