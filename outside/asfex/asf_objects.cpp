/*
 * Serialises the ASF header, the data object's own header and the simple index into byte vectors;
 * nothing here touches a file. Each object is opened through ObjectScope, which leaves its size at
 * zero, and must be closed after its last byte so that the real size is patched in. BuildHeader
 * nests the smaller objects inside one open header object. FileTotals only changes the values of
 * fixed-width fields, so a provisional and a final header for the same streams have the same
 * length.
 */
#include "outside/asfex/asf_objects.h"

#include <algorithm>

#include "outside/asfex/asfex.h"
#include "outside/asfex/byte_appender.h"

namespace asfex {
namespace {

constexpr uint32_t kSeekableFlag = 2;
constexpr uint32_t kBitmapInfoSize = 40;
constexpr uint32_t kH264Compression = 0x34363248;  // "H264"
constexpr uint16_t kG726FormatTag = 0x0045;
// 32 kbit/s at 8 kHz: every whole byte holds whole samples, so a frame of
// any length decodes (5-bit coding needs lengths in steps of 5 bytes).
constexpr uint16_t kG726BitsPerSample = 4;
constexpr uint32_t kDefaultSampleRate = 8000;

// Opens an object; Close writes its size once the body is in place.
class ObjectScope {
public:
    ObjectScope(ByteAppender& out, const Guid& id) : out_(out), start_(out.Size()) {
        out.Id(id);
        out.U64(0);
    }
    // The size field lies behind the 16-byte identifier and counts the 24-byte object header as
    // well as the body. There is no destructor to do this: an object left unclosed keeps size 0.
    // Positions are kept as offsets from the start of the buffer, so an outer object may stay open
    // while inner ones are written.
    void Close() { out_.PatchU64(start_ + 16, out_.Size() - start_); }

private:
    ByteAppender& out_;
    size_t start_;
};

void AppendFileProperties(ByteAppender& out, const FileTotals& totals) {
    ObjectScope object(out, kFilePropertiesObject);
    out.Id(totals.fileId);
    out.U64(totals.fileSize);
    out.U64(totals.creationTime);
    out.U64(totals.packetCount);
    out.U64(totals.playDuration);
    out.U64(totals.sendDuration);
    out.U64(ASF_PREROLL_MS);
    // An unfinished file is marked as broadcast, telling players not to rely on the totals; the
    // seekable flag is set only once the file is finished and has an index.
    out.U32(totals.finished ? (totals.seekable ? kSeekableFlag : 0) : kBroadcastFlag);
    // Smallest and largest packet size are the same because packets have a fixed size;
    // BuildHeader's data object size depends on that.
    out.U32(ASF_PACKET_SIZE);
    out.U32(ASF_PACKET_SIZE);
    out.U32(totals.maxBitrate);
    object.Close();
}

// Required by the format; ours carries nothing.
void AppendHeaderExtension(ByteAppender& out) {
    ObjectScope object(out, kHeaderExtensionObject);
    out.Id(kHeaderExtensionReserved);
    out.U16(6);
    out.U32(0);
    object.Close();
}

// No extra bytes behind the BITMAPINFOHEADER: readers would take them as
// codec configuration.
void AppendVideoData(ByteAppender& out, const AsfVideoParams& video) {
    out.U32(video.width);
    out.U32(video.height);
    out.U8(2);
    out.U16(kBitmapInfoSize);
    // The size goes out twice, first as the 16-bit length of the format data and then as the
    // structure's own first field.
    out.U32(kBitmapInfoSize);
    out.U32(video.width);
    out.U32(video.height);
    out.U16(1);   // planes
    out.U16(24);  // bits per pixel
    out.U32(kH264Compression);
    // The last five 32-bit fields of the structure stay zero, which completes its 40 bytes.
    out.Zeros(5 * 4);
}

void AppendAudioData(ByteAppender& out, const AsfAudioParams& audio) {
    const uint16_t channels = audio.value0 ? static_cast<uint16_t>(audio.value0) : 1;
    const uint32_t sampleRate = audio.sampleRate ? audio.sampleRate : kDefaultSampleRate;
    out.U16(kG726FormatTag);
    out.U16(channels);
    out.U32(sampleRate);
    // Average bytes per second: 8000 samples of 4 bits in one channel give 8000 * 1 * 4 / 8 =
    // 4000.
    out.U32(sampleRate * channels * kG726BitsPerSample / 8);
    out.U16(channels);  // one byte of each channel
    out.U16(kG726BitsPerSample);
    out.U16(0);
}

void AppendBinaryData(ByteAppender& out, const std::vector<uint8_t>& headerBlock) {
    out.Id(kInfoMajorType);
    out.Id(kInfoSubtype);
    out.U32(0);  // fixed-size samples
    out.U32(0);  // temporal compression
    out.U32(0);  // sample size
    out.Id(kInfoFormatType);
    out.U32(static_cast<uint32_t>(headerBlock.size()));
    out.Bytes(headerBlock);
}

void AppendStreamProperties(ByteAppender& out, const StreamInfo& stream) {
    ObjectScope object(out, kStreamPropertiesObject);
    const Guid& type = stream.kind == StreamKind::Video   ? kVideoMedia
                       : stream.kind == StreamKind::Audio ? kAudioMedia
                                                          : kBinaryMedia;
    out.Id(type);
    out.Id(kNoErrorCorrection);
    out.U64(0);  // time offset
    // The length of the type-specific data stands before the data itself, so its place is
    // remembered and filled in afterwards. For video it becomes 11 + 40 = 51, and the whole object
    // 24 + 54 + 51 = 129 bytes.
    const size_t lengthAt = out.Size();
    out.U32(0);
    out.U32(0);  // error correction data length
    out.U16(static_cast<uint16_t>(stream.number));
    out.U32(0);
    const size_t dataStart = out.Size();
    if (stream.kind == StreamKind::Video)
        AppendVideoData(out, stream.video);
    else if (stream.kind == StreamKind::Audio)
        AppendAudioData(out, stream.audio);
    else
        AppendBinaryData(out, stream.headerBlock);
    out.PatchU32(lengthAt, static_cast<uint32_t>(out.Size() - dataStart));
    object.Close();
}

// The parameter blocks as the writer got them, by stream number.
void AppendStreamParams(ByteAppender& out, const std::vector<StreamInfo>& streams) {
    // Information streams get no entry. The object is written even when it has no entries, because
    // BuildHeader always counts it.
    ObjectScope object(out, kStreamParamsObject);
    for (const StreamInfo& stream : streams) {
        if (stream.kind == StreamKind::Video) {
            const AsfVideoParams& v = stream.video;
            out.U16(static_cast<uint16_t>(stream.number));
            // The length comes from the struct but the body is written field by field, so a field
            // added to the struct must be added to this list too, or a reader stepping by the
            // length loses its place. The audio entry below follows the same rule.
            out.U16(sizeof(AsfVideoParams));
            for (uint32_t field : {v.tag, v.width, v.height, v.value8, v.value12, v.frameRate,
                                   v.value20, v.value24})
                out.U32(field);
        } else if (stream.kind == StreamKind::Audio) {
            const AsfAudioParams& a = stream.audio;
            out.U16(static_cast<uint16_t>(stream.number));
            out.U16(sizeof(AsfAudioParams));
            out.U32(a.tag);
            out.U32(a.value0);
            out.U32(a.sampleRate);
            out.U32(a.value8);
            out.U16(a.value12);
            out.U16(a.bitsPerSample);
        }
    }
    object.Close();
}

}  // namespace

std::vector<uint8_t> BuildHeader(const std::vector<StreamInfo>& streams, const FileTotals& totals) {
    std::vector<uint8_t> bytes;
    ByteAppender out(bytes);
    ObjectScope header(out, kHeaderObject);
    // Number of objects in the header: file properties, header extension, one per stream, and the
    // stream parameters. Three streams give 6. It must change with the calls below.
    out.U32(static_cast<uint32_t>(2 + streams.size() + 1));
    out.U8(1);
    out.U8(2);
    AppendFileProperties(out, totals);
    AppendHeaderExtension(out);
    for (const StreamInfo& stream : streams) AppendStreamProperties(out, stream);
    AppendStreamParams(out, streams);
    header.Close();

    out.Id(kDataObject);
    // ObjectScope can't be used here, since the packets that belong to this object are not in the
    // buffer. The size is therefore computed from the packet count, and is 0 until the file is
    // finished.
    out.U64(totals.finished ? kDataObjectHeaderSize + totals.packetCount * ASF_PACKET_SIZE : 0);
    out.Id(totals.fileId);
    out.U64(totals.packetCount);
    out.U16(0x0101);
    return bytes;
}

std::vector<uint8_t> BuildSimpleIndex(const Guid& fileId, const std::vector<IndexEntry>& entries) {
    std::vector<uint8_t> bytes;
    ByteAppender out(bytes);
    ObjectScope object(out, kSimpleIndexObject);
    out.Id(fileId);
    out.U64(kIndexInterval);
    // The largest count stands ahead of the entries, so it needs a pass of its own; with no
    // entries it is 0.
    uint16_t maxPacketCount = 0;
    for (const IndexEntry& entry : entries) maxPacketCount = std::max(maxPacketCount, entry.packetCount);
    out.U32(maxPacketCount);
    out.U32(static_cast<uint32_t>(entries.size()));
    for (const IndexEntry& entry : entries) {
        out.U32(entry.packet);
        out.U16(entry.packetCount);
    }
    // The fixed part takes 56 bytes and each entry 6, so 60 entries give 416 bytes.
    object.Close();
    return bytes;
}

}  // namespace asfex
