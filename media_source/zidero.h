// The media-source interface: the records, constants and callbacks that the
// playback engine and every media-source module share, the 34 ZIDERO_
// exports (zidero_exports.h). Layouts are fixed: they cross the module
// boundary byte for byte, and the engine hands them on to the program
// unchanged.
//
// Texts are NUL-terminated UTF-8; paths fit in 260 bytes with their NUL.
// Results, unless an export says otherwise: 0 success, 1 failure or a null
// handle, 2 the file is protected and no key of the caller's list fits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/win_types.h"

// Audio codings of ZIDERO_FEGetWaveFormat's audioType and of
// ZIDERO_AUDIO_PARAM::audioType.
enum ZIDERO_AUDIO_TYPE : int32_t {
    ZIDERO_AUDIO_TYPE_PCM = 0,
    ZIDERO_AUDIO_TYPE_G726 = 2,
    ZIDERO_AUDIO_TYPE_NATIVE = 3,  // the native-record family's own coding
    ZIDERO_AUDIO_TYPE_G711A = 10,
    ZIDERO_AUDIO_TYPE_G711U = 11,
};

// The record type of a file whose name does not tell it.
constexpr uint32_t ZIDERO_RECORD_TYPE_UNKNOWN = 25;

// Frame types of ZIDERO_FRAME::type.
enum ZIDERO_FRAME_TYPE : uint32_t {
    ZIDERO_FRAME_KEY_VIDEO = 0,
    ZIDERO_FRAME_VIDEO = 1,
    ZIDERO_FRAME_AUDIO = 2,
    ZIDERO_FRAME_INFO = 3,  // the bytes are a ZIDERO_EXT_INFO
};

// One entry of a caller's key list: a NUL-terminated key text. Entries are
// read with strnlen(entry, 40), so an entry without its NUL is still bounded.
typedef char ZIDERO_KEY[40];

#pragma pack(push, 4)

// File information of an open recording.
struct ZIDERO_FILE_INFO {
    SYSTEMTIME start;     // day of week and milliseconds 0
    uint32_t durationMs;
    uint32_t channel;     // where a reader sets it
    uint32_t alarmFlag;   // where a reader sets it
    uint64_t firstPts;    // µs on the reader's own time base
    uint64_t lastPts;     // same base; 0 where a reader leaves it
    uint32_t recordType;  // ZIDERO_RECORD_TYPE_UNKNOWN when the name does not tell
};

static_assert(sizeof(ZIDERO_FILE_INFO) == 48);
static_assert(offsetof(ZIDERO_FILE_INFO, durationMs) == 16);
static_assert(offsetof(ZIDERO_FILE_INFO, channel) == 20);
static_assert(offsetof(ZIDERO_FILE_INFO, alarmFlag) == 24);
static_assert(offsetof(ZIDERO_FILE_INFO, firstPts) == 28);
static_assert(offsetof(ZIDERO_FILE_INFO, lastPts) == 36);
static_assert(offsetof(ZIDERO_FILE_INFO, recordType) == 44);

// A position fix of an information frame.
struct ZIDERO_GPS_INFO {
    uint32_t valid;      // 1 when the recorder marked the fix valid
    uint32_t speedUnit;  // 1 miles per hour, 0 km/h
    uint16_t heading;    // 1/100 degree
    uint16_t speed;      // 1/100 of the unit per hour
    double longitude;    // degrees, east positive
    double latitude;     // degrees, north positive
    uint16_t auxValue;   // shown as a number
    uint16_t reserved30;
    uint32_t drivenDistance;  // 0 when the recorder does not report it
    uint8_t reserved36[8];
};

static_assert(sizeof(ZIDERO_GPS_INFO) == 44);
static_assert(offsetof(ZIDERO_GPS_INFO, speedUnit) == 4);
static_assert(offsetof(ZIDERO_GPS_INFO, heading) == 8);
static_assert(offsetof(ZIDERO_GPS_INFO, speed) == 10);
static_assert(offsetof(ZIDERO_GPS_INFO, longitude) == 12);
static_assert(offsetof(ZIDERO_GPS_INFO, latitude) == 20);
static_assert(offsetof(ZIDERO_GPS_INFO, auxValue) == 28);
static_assert(offsetof(ZIDERO_GPS_INFO, drivenDistance) == 32);
static_assert(offsetof(ZIDERO_GPS_INFO, reserved36) == 36);

#pragma pack(pop)

// Names of the recorder's inputs.
struct ZIDERO_IO_NAME {
    char names[16][20];  // at most 19 characters each; at most 8 filled
    uint32_t count;      // valid entries; below 1 shows no input names
    uint8_t reserved[20];
};

static_assert(sizeof(ZIDERO_IO_NAME) == 344);
static_assert(offsetof(ZIDERO_IO_NAME, count) == 320);
static_assert(offsetof(ZIDERO_IO_NAME, reserved) == 324);

// Texts of the recording device, copied byte for byte from the recording.
struct ZIDERO_TERMINAL_INFO {
    char texts[4][20];    // at most 19 characters each
    char text5[10];       // at most 9 characters
    uint8_t deviceFlags;  // only some readers copy it
    uint8_t reserved[9];
};

static_assert(sizeof(ZIDERO_TERMINAL_INFO) == 100);
static_assert(offsetof(ZIDERO_TERMINAL_INFO, text5) == 80);
static_assert(offsetof(ZIDERO_TERMINAL_INFO, deviceFlags) == 90);
static_assert(offsetof(ZIDERO_TERMINAL_INFO, reserved) == 91);

// The decoded audio format the engine is to produce, laid out like the first
// fields of a wave format description.
struct ZIDERO_WAVE_FORMAT {
    uint16_t formatTag;  // 1 PCM
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
    uint16_t reserved;
};

static_assert(sizeof(ZIDERO_WAVE_FORMAT) == 20);
static_assert(offsetof(ZIDERO_WAVE_FORMAT, samplesPerSec) == 4);
static_assert(offsetof(ZIDERO_WAVE_FORMAT, avgBytesPerSec) == 8);
static_assert(offsetof(ZIDERO_WAVE_FORMAT, blockAlign) == 12);
static_assert(offsetof(ZIDERO_WAVE_FORMAT, bitsPerSample) == 14);
static_assert(offsetof(ZIDERO_WAVE_FORMAT, extraSize) == 16);

// One frame handed out by the read and key-frame-step exports. `data` points
// into a buffer of the reader, valid until the next call on the same reader.
struct ZIDERO_FRAME {
    uint64_t pts;  // µs on the reader's time base
    uint8_t* data;
    uint32_t size;
    uint32_t audioDetail;   // audio frames only; what it holds depends on the reader
    uint32_t type;          // ZIDERO_FRAME_TYPE
    uint32_t audioVariant;  // audio frames of one AVI family only
};

static_assert(sizeof(ZIDERO_FRAME) == 32);
static_assert(offsetof(ZIDERO_FRAME, data) == 8);
static_assert(offsetof(ZIDERO_FRAME, size) == 16);
static_assert(offsetof(ZIDERO_FRAME, audioDetail) == 20);
static_assert(offsetof(ZIDERO_FRAME, type) == 24);
static_assert(offsetof(ZIDERO_FRAME, audioVariant) == 28);

// Acceleration of an information frame; the views convert the three axes
// with the scale.
struct ZIDERO_SENSOR_INFO {
    uint16_t sensorX;
    uint16_t sensorY;
    uint16_t sensorZ;
    uint16_t sensorScale;
    uint8_t reserved[16];
};

static_assert(sizeof(ZIDERO_SENSOR_INFO) == 24);
static_assert(offsetof(ZIDERO_SENSOR_INFO, sensorScale) == 6);

// The status block of an information frame.
struct ZIDERO_EXTRA_INFO {
    uint8_t statusBytes[3];  // alarm and input states of the status lamps
    uint8_t valueAValid;
    uint8_t valueAUnit;
    uint8_t speedValid;
    uint8_t speedUnit;  // 1 miles per hour, 0 km/h
    uint8_t inputBits;
    uint16_t valueA;
    int16_t speed;  // 1/100 of the unit per hour
    uint8_t reserved[16];
};

static_assert(sizeof(ZIDERO_EXTRA_INFO) == 28);
static_assert(offsetof(ZIDERO_EXTRA_INFO, valueAValid) == 3);
static_assert(offsetof(ZIDERO_EXTRA_INFO, valueAUnit) == 4);
static_assert(offsetof(ZIDERO_EXTRA_INFO, speedValid) == 5);
static_assert(offsetof(ZIDERO_EXTRA_INFO, speedUnit) == 6);
static_assert(offsetof(ZIDERO_EXTRA_INFO, inputBits) == 7);
static_assert(offsetof(ZIDERO_EXTRA_INFO, valueA) == 8);
static_assert(offsetof(ZIDERO_EXTRA_INFO, speed) == 10);

// Flags of ZIDERO_EXT_INFO::flags.
enum ZIDERO_EXT_FLAG : uint16_t {
    ZIDERO_EXT_GPS = 1,
    ZIDERO_EXT_SENSOR = 2,
    ZIDERO_EXT_EXTRA = 4,
};

// The bytes of one information frame: after the 4-byte head, the flagged
// blocks back to back in the order GPS, sensor, extra; a block that is not
// flagged takes no room. The blocks are neither aligned nor at fixed places:
// write and find them with ext_info.h, never by casting into `blocks`.
struct ZIDERO_EXT_INFO {
    uint16_t flags;  // ZIDERO_EXT_FLAG bits
    uint16_t reserved;
    uint8_t blocks[96];
};

static_assert(sizeof(ZIDERO_EXT_INFO) == 100);
static_assert(offsetof(ZIDERO_EXT_INFO, blocks) == 4);
static_assert(4 + sizeof(ZIDERO_GPS_INFO) + sizeof(ZIDERO_SENSOR_INFO) + sizeof(ZIDERO_EXTRA_INFO) ==
              sizeof(ZIDERO_EXT_INFO));

// A day folder that holds recordings.
struct ZIDERO_DAY_INFO {
    int32_t year;
    int32_t month;
    int32_t day;
    char path[260];  // the day folder with a trailing separator
};

static_assert(sizeof(ZIDERO_DAY_INFO) == 272);
static_assert(offsetof(ZIDERO_DAY_INFO, path) == 12);

// One found file of a search; a file of several channels gives one record per
// channel. Never handed out.
struct ZIDERO_FILE_RECORD {
    char path[260];
    SYSTEMTIME time;  // from the file name
    int32_t channel;
};

static_assert(sizeof(ZIDERO_FILE_RECORD) == 280);
static_assert(offsetof(ZIDERO_FILE_RECORD, time) == 260);
static_assert(offsetof(ZIDERO_FILE_RECORD, channel) == 276);

// The channel files of one time slot, as the file-search callbacks deliver it.
struct ZIDERO_FILE_GROUP {
    char paths[16][260];  // filled from entry 0 upward in ascending channel order
    int32_t channel[16];  // channel number of each path entry
    uint32_t count;       // entries used (1 to 16)
    SYSTEMTIME start;
    uint32_t durationMs;  // longest file of the group
    uint32_t alarmFlag;   // 1 for an alarm recording
    ZIDERO_IO_NAME ioNames;
};

static_assert(sizeof(ZIDERO_FILE_GROUP) == 4596);
static_assert(offsetof(ZIDERO_FILE_GROUP, channel) == 4160);
static_assert(offsetof(ZIDERO_FILE_GROUP, count) == 4224);
static_assert(offsetof(ZIDERO_FILE_GROUP, start) == 4228);
static_assert(offsetof(ZIDERO_FILE_GROUP, durationMs) == 4244);
static_assert(offsetof(ZIDERO_FILE_GROUP, alarmFlag) == 4248);
static_assert(offsetof(ZIDERO_FILE_GROUP, ioNames) == 4252);

// One entry of a recorder log.
struct ZIDERO_EVENT_INFO {
    SYSTEMTIME time;  // day of week and milliseconds 0
    uint32_t eventClass;  // 1 operation, 2 alarm, 3 the third log kind
    uint32_t code;
    uint8_t reserved[8];
};

static_assert(sizeof(ZIDERO_EVENT_INFO) == 32);
static_assert(offsetof(ZIDERO_EVENT_INFO, eventClass) == 16);
static_assert(offsetof(ZIDERO_EVENT_INFO, code) == 20);

// The caller's video description of a file being written. Both sides are
// ours: the values at 8, 12, 20 and 24 are handed on unchanged.
struct ZIDERO_VIDEO_PARAM {
    uint32_t width;
    uint32_t height;
    uint32_t value8;
    uint32_t value12;
    uint32_t frameRate;  // frames per second
    uint32_t value20;
    uint32_t value24;
    char codec[32];
};

static_assert(sizeof(ZIDERO_VIDEO_PARAM) == 60);
static_assert(offsetof(ZIDERO_VIDEO_PARAM, frameRate) == 16);
static_assert(offsetof(ZIDERO_VIDEO_PARAM, value24) == 24);
static_assert(offsetof(ZIDERO_VIDEO_PARAM, codec) == 28);

// The caller's audio description of a file being written.
struct ZIDERO_AUDIO_PARAM {
    uint32_t channels;
    uint32_t sampleRate;
    uint32_t value8;
    uint16_t value12;  // the rate value of one AVI family
    uint16_t bitsPerSample;
    uint8_t reserved[32];
    uint32_t bitRate;
    uint32_t audioType;  // ZIDERO_AUDIO_TYPE
};

static_assert(sizeof(ZIDERO_AUDIO_PARAM) == 56);
static_assert(offsetof(ZIDERO_AUDIO_PARAM, value8) == 8);
static_assert(offsetof(ZIDERO_AUDIO_PARAM, value12) == 12);
static_assert(offsetof(ZIDERO_AUDIO_PARAM, bitsPerSample) == 14);
static_assert(offsetof(ZIDERO_AUDIO_PARAM, bitRate) == 48);
static_assert(offsetof(ZIDERO_AUDIO_PARAM, audioType) == 52);

// Search callbacks run on the searching thread before the search returns;
// the record is valid only during the call.
typedef void (*ZIDERO_DAY_CALLBACK)(const ZIDERO_DAY_INFO* day, void* user);
typedef void (*ZIDERO_GROUP_CALLBACK)(const ZIDERO_FILE_GROUP* group, void* user);
typedef void (*ZIDERO_EVENT_CALLBACK)(const ZIDERO_EVENT_INFO* event, void* user);

#include "media_source/zidero_exports.h"
