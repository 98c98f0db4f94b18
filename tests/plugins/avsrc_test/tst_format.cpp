/*
 * Turns recordings into bytes and back, and handles the file names and event lines that go with
 * them. A recording is a header followed by frame records up to the end of the data. For reading,
 * ReadRecordingFile fills a buffer, ParseTstHeader checks its start and yields the offset of the
 * first frame, and IndexTstFrames walks on from there. SerializeTstHeader and AppendTstFrame build
 * the same layout, so a change to the order or width of a field must be made on both sides. The
 * functions keep no state between calls and report bad input through their return values.
 */
#include "tests/plugins/avsrc_test/tst_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/core/byte_reader.h"
#include "platform/core/fd_io.h"

namespace {

constexpr char kMagic[4] = {'T', 'S', 'T', '1'};
constexpr size_t kKeySize = sizeof(ZIDERO_KEY);
constexpr size_t kNameLength = 24;  // "TYYYYMMDD-HHMMSS-CCF.tst"

// Fixed-width values in the machine's byte order, which is little-endian
// here (byte_reader.cpp checks it).
template <typename Value>
void Append(std::vector<uint8_t>& bytes, Value value) {
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
}

void AppendBytes(std::vector<uint8_t>& bytes, const void* data, size_t size) {
    const auto* raw = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), raw, raw + size);
}

void AppendBlock(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& block) {
    Append<uint32_t>(bytes, static_cast<uint32_t>(block.size()));
    AppendBytes(bytes, block.data(), block.size());
}

// Reverses AppendBlock: a 32-bit byte count, then that many bytes. The bytes are copied, so the
// block does not depend on the reader's buffer afterwards.
bool ReadBlock(core::ByteReader& reader, std::vector<uint8_t>& block) {
    uint32_t size = 0;
    std::span<const uint8_t> bytes;
    if (!reader.ReadU32(size) || !reader.ReadSpan(size, bytes)) return false;
    block.assign(bytes.begin(), bytes.end());
    return true;
}

// The order must match the list of time fields in SerializeTstHeader, with the day of the week
// between month and day.
bool ReadSystemTime(core::ByteReader& reader, SYSTEMTIME& time) {
    return reader.ReadU16(time.wYear) && reader.ReadU16(time.wMonth) && reader.ReadU16(time.wDayOfWeek) &&
           reader.ReadU16(time.wDay) && reader.ReadU16(time.wHour) && reader.ReadU16(time.wMinute) &&
           reader.ReadU16(time.wSecond) && reader.ReadU16(time.wMilliseconds);
}

bool ReadWaveFormat(core::ByteReader& reader, ZIDERO_WAVE_FORMAT& format) {
    return reader.ReadU16(format.formatTag) && reader.ReadU16(format.channels) &&
           reader.ReadU32(format.samplesPerSec) && reader.ReadU32(format.avgBytesPerSec) &&
           reader.ReadU16(format.blockAlign) && reader.ReadU16(format.bitsPerSample) &&
           reader.ReadU16(format.extraSize) && reader.ReadU16(format.reserved);
}

// A decimal field of exactly `digits` characters.
bool Digits(std::string_view text, size_t at, size_t digits, int& value) {
    if (at + digits > text.size()) return false;
    // The characters are checked first because from_chars alone would accept a leading minus and
    // would stop quietly at a non-digit, so "-123" or "12x4" could pass as a four-digit field.
    for (size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    std::from_chars(text.data() + at, text.data() + at + digits, value);
    return true;
}

// Checks each field on its own, so day 31 passes in any month. Hour, minute and second need no
// lower bound, since Digits yields no negative values.
bool ValidTime(int year, int month, int day, int hour, int minute, int second) {
    return year >= 1601 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 &&
           second <= 59;
}

// The day of the week and the milliseconds stay zero; neither file names nor event lines carry
// them.
SYSTEMTIME MakeTime(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

// An unsigned decimal number up to the next blank or the end; advances `at`.
bool Number(std::string_view text, size_t& at, uint32_t& value) {
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    // Parsing into an unsigned type refuses a minus sign and, through the error code, values above
    // 4294967295. Blanks are not skipped. Parsing stops at the first non-digit, so the caller must
    // check what stands at the new position.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first) return false;
    at = static_cast<size_t>(end - text.data());
    return true;
}

}  // namespace

std::vector<uint8_t> SerializeTstHeader(const TstHeader& header) {
    const TstDescription& d = header.description;
    // The caller's flags are masked, and the bits for optional parts are then derived from the
    // description, so that they agree with what is written below.
    uint32_t flags = d.testFlags & kTstTestFlags;
    if (!d.key.empty()) flags |= kTstHasKey;
    if (d.hasTerminalInfo) flags |= kTstHasTerminalInfo;
    if (d.hasIONames) flags |= kTstHasIONames;
    if (d.hasWaterMark) flags |= kTstHasWaterMark;

    std::vector<uint8_t> bytes;
    AppendBytes(bytes, kMagic, sizeof kMagic);
    Append<uint32_t>(bytes, 0);  // header size, set below
    for (const uint16_t field : {d.start.wYear, d.start.wMonth, d.start.wDayOfWeek, d.start.wDay, d.start.wHour,
                                 d.start.wMinute, d.start.wSecond, d.start.wMilliseconds})
        Append(bytes, field);
    // Append writes as many bytes as its argument's type has, which makes the types of these
    // members part of the format. ParseTstHeader reads fixed widths, for example 32 bits for the
    // duration and a 64-bit float for the frame rate.
    Append(bytes, d.durationMs);
    Append(bytes, header.width);
    Append(bytes, header.height);
    Append(bytes, header.frameRate);
    const ZIDERO_WAVE_FORMAT& w = d.waveFormat;
    Append(bytes, w.formatTag);
    Append(bytes, w.channels);
    Append(bytes, w.samplesPerSec);
    Append(bytes, w.avgBytesPerSec);
    Append(bytes, w.blockAlign);
    Append(bytes, w.bitsPerSample);
    Append(bytes, w.extraSize);
    Append(bytes, w.reserved);
    Append(bytes, d.audioType);
    Append(bytes, d.frameBytes);
    Append(bytes, d.audioExtra);
    Append(bytes, flags);
    if (flags & kTstHasKey) {
        char key[kKeySize] = {};
        // At most kKeySize - 1 characters are copied into a zeroed buffer, so a longer key is cut
        // and the stored field still ends in a zero.
        memcpy(key, d.key.data(), std::min(d.key.size(), kKeySize - 1));
        AppendBytes(bytes, key, sizeof key);
    }
    // These structures are written as they lie in memory, so their size and padding belong to the
    // format.
    if (flags & kTstHasTerminalInfo) AppendBytes(bytes, &d.terminalInfo, sizeof d.terminalInfo);
    if (flags & kTstHasIONames) AppendBytes(bytes, &d.ioNames, sizeof d.ioNames);
    if (flags & kTstHasWaterMark) {
        char user[kTstWaterMarkUserSize] = {};
        memcpy(user, d.waterMarkUser.data(), std::min(d.waterMarkUser.size(), kTstWaterMarkUserSize - 1));
        AppendBytes(bytes, user, sizeof user);
    }
    AppendBlock(bytes, header.videoBlock);
    AppendBlock(bytes, header.audioBlock);
    AppendBlock(bytes, header.videoHead);
    // The total is known only now, so it is patched in right after the magic. It counts the whole
    // header, magic and size field included.
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    memcpy(bytes.data() + sizeof kMagic, &size, sizeof size);
    return bytes;
}

// A record is 16 bytes of type, time stamp and size, then the data; 100 bytes of data take 116 in
// all. The data pointer is not used when the size is 0.
void AppendTstFrame(std::vector<uint8_t>& bytes, uint32_t type, uint64_t pts, const uint8_t* data, uint32_t size) {
    Append(bytes, type);
    Append(bytes, pts);
    Append(bytes, size);
    if (size != 0) AppendBytes(bytes, data, size);
}

// Parses into a local header, so the caller's header and frame offset change only on success.
bool ParseTstHeader(const uint8_t* data, size_t size, TstHeader& header, size_t& framesAt) {
    core::ByteReader reader(data, size);
    char magic[sizeof kMagic];
    uint32_t headerSize = 0;
    if (!reader.ReadBytes(magic, sizeof magic) || memcmp(magic, kMagic, sizeof magic) != 0 ||
        !reader.ReadU32(headerSize))
        return false;
    TstHeader parsed;
    TstDescription& d = parsed.description;
    uint32_t flags = 0;
    if (!ReadSystemTime(reader, d.start) || !reader.ReadU32(d.durationMs) || !reader.ReadU32(parsed.width) ||
        !reader.ReadU32(parsed.height) || !reader.ReadF64(parsed.frameRate) || !ReadWaveFormat(reader, d.waveFormat) ||
        !reader.ReadI32(d.audioType) || !reader.ReadI32(d.frameBytes) || !reader.ReadI32(d.audioExtra) ||
        !reader.ReadU32(flags))
        return false;
    if (flags & kTstHasKey) {
        char key[kKeySize];
        if (!reader.ReadBytes(key, sizeof key)) return false;
        // strnlen stops at the field's end, because a file may hold a key without a closing zero.
        d.key.assign(key, strnlen(key, sizeof key));
        // The flag promises a key, so an empty one makes the header invalid. The watermark user
        // below may be empty.
        if (d.key.empty()) return false;
    }
    d.hasTerminalInfo = (flags & kTstHasTerminalInfo) != 0;
    if (d.hasTerminalInfo && !reader.ReadBytes(&d.terminalInfo, sizeof d.terminalInfo)) return false;
    d.hasIONames = (flags & kTstHasIONames) != 0;
    if (d.hasIONames && !reader.ReadBytes(&d.ioNames, sizeof d.ioNames)) return false;
    d.hasWaterMark = (flags & kTstHasWaterMark) != 0;
    if (d.hasWaterMark) {
        char user[kTstWaterMarkUserSize];
        if (!reader.ReadBytes(user, sizeof user)) return false;
        d.waterMarkUser.assign(user, strnlen(user, sizeof user));
    }
    d.testFlags = flags & kTstTestFlags;
    if (!ReadBlock(reader, parsed.videoBlock) || !ReadBlock(reader, parsed.audioBlock) ||
        !ReadBlock(reader, parsed.videoHead))
        return false;
    // The stored size must equal the bytes consumed. Without optional parts and with three empty
    // blocks that is 80 + 12 = 92; any other stored value is refused.
    if (reader.Position() != headerSize) return false;
    header = std::move(parsed);
    framesAt = headerSize;
    return true;
}

// Stops at the first record that cannot be read whole and returns those before it, so a recording
// cut off in its last frame still yields the earlier ones. Entries hold offsets into the data, not
// copies.
std::vector<TstFrameEntry> IndexTstFrames(const uint8_t* data, size_t size, size_t framesAt) {
    std::vector<TstFrameEntry> frames;
    core::ByteReader reader(data, size);
    if (!reader.Seek(framesAt)) return frames;
    for (;;) {
        TstFrameEntry frame;
        if (!reader.ReadU32(frame.type) || !reader.ReadU64(frame.pts) || !reader.ReadU32(frame.size)) break;
        // Points at the frame's data, past the record's 16 bytes: with a first record at 92, the
        // offset is 108.
        frame.offset = reader.Position();
        if (!reader.Skip(frame.size)) break;
        frames.push_back(frame);
    }
    return frames;
}

bool ParseTstName(std::string_view fileName, TstName& name) {
    // The length is compared first, which makes the fixed positions below valid to read. In
    // "T20200102-030405-07A.tst" the channel is 7 and the 'A' marks an alarm.
    if (fileName.size() != kNameLength || fileName[0] != 'T' || fileName[9] != '-' || fileName[16] != '-' ||
        fileName.substr(20) != ".tst")
        return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, channel = 0;
    if (!Digits(fileName, 1, 4, year) || !Digits(fileName, 5, 2, month) || !Digits(fileName, 7, 2, day) ||
        !Digits(fileName, 10, 2, hour) || !Digits(fileName, 12, 2, minute) || !Digits(fileName, 14, 2, second) ||
        !Digits(fileName, 17, 2, channel))
        return false;
    const char flag = fileName[19];
    if (!ValidTime(year, month, day, hour, minute, second) || channel > 15 || (flag != 'N' && flag != 'A'))
        return false;
    name.time = MakeTime(year, month, day, hour, minute, second);
    name.channel = channel;
    name.alarm = flag == 'A';
    return true;
}

std::string MakeTstName(const SYSTEMTIME& time, int channel, bool alarm) {
    char text[kNameLength + 1];
    // The remainders keep each number within its width, so the text is exactly 24 characters and
    // fits the buffer. A channel outside 0 to 15 still gives a name, but one ParseTstName refuses:
    // -1 becomes 95.
    snprintf(text, sizeof text, "T%04u%02u%02u-%02u%02u%02u-%02u%c.tst", time.wYear % 10000u, time.wMonth % 100u,
             time.wDay % 100u, time.wHour % 100u, time.wMinute % 100u, time.wSecond % 100u, static_cast<unsigned>(channel) % 100u,
             alarm ? 'A' : 'N');
    return text;
}

bool ParseTstEventLine(std::string_view line, ZIDERO_EVENT_INFO& event) {
    // Accepts lines from files with CR LF endings once they have been split at the line feed.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // "YYYY-MM-DD hh:mm:ss" and a blank
    if (line.size() < 20 || line[4] != '-' || line[7] != '-' || line[10] != ' ' || line[13] != ':' ||
        line[16] != ':' || line[19] != ' ')
        return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(line, 0, 4, year) || !Digits(line, 5, 2, month) || !Digits(line, 8, 2, day) ||
        !Digits(line, 11, 2, hour) || !Digits(line, 14, 2, minute) || !Digits(line, 17, 2, second) ||
        !ValidTime(year, month, day, hour, minute, second))
        return false;
    size_t at = 20;
    uint32_t eventClass = 0, code = 0;
    if (!Number(line, at, eventClass) || at >= line.size() || line[at] != ' ') return false;
    ++at;
    // The second number must end the line, so even a trailing blank is refused. The event is
    // written only after this check.
    if (!Number(line, at, code) || at != line.size()) return false;
    event = ZIDERO_EVENT_INFO{};
    event.time = MakeTime(year, month, day, hour, minute, second);
    event.eventClass = eventClass;
    event.code = code;
    return true;
}

// Accepts regular files only. After a failure the vector may already be resized or partly filled,
// so its content must not be used.
bool ReadRecordingFile(const char* path, std::vector<uint8_t>& bytes) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    bool read = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                static_cast<uint64_t>(status.st_size) <= bytes.max_size();
    if (read) {
        bytes.resize(static_cast<size_t>(status.st_size));
        const core::ReadCount got = core::ReadExactly(fd, bytes.data(), bytes.size());
        // A file that shrank after fstat gives fewer bytes than expected and counts as a failure.
        read = !got.failed && got.bytes == bytes.size();
    }
    close(fd);
    return read;
}
