// One open AVI file being read: what its headers say, its key-frame and
// alarm indexes, and where its movie data lies. Made by AviOpenRead, freed by
// AviClose (both in aviro.h); the functions here and there are the one reader
// of the recorders' layout (the frame cursor of avi_frame_cursor.h walks its
// chunks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "outside/aviro/aviro.h"
#include "outside/aviro/avi_layout.h"

struct AviAudioTrack {
    uint32_t formatTag = 0;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bits = 0;
    uint32_t bitRate = 0;  // kbit/s
    int streamIndex = 0;
    uint32_t chunkId = 0;
    std::vector<uint8_t> waveFormat;
};

// A key frame: the file offset of its video chunk's header, its data size
// and time (microseconds since 1970). Plain files also know its ordinal
// among the video frames.
struct AviKeyEntry {
    uint64_t offset = 0;
    uint32_t size = 0;
    uint64_t time = 0;
    uint64_t ordinal = 0;
};

struct AviAlarmEntry {
    uint64_t offset = 0;
    uint32_t size = 0;
};

// A chunk entry of an index piece or "idx1".
struct AviChunkEntry {
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
};

struct AviMovieRange {
    uint64_t begin = 0;  // first chunk header
    uint64_t end = 0;
};

struct AviContext {
    std::string name;
    int fd = -1;
    bool ownsFd = false;
    uint64_t fileSize = 0;

    // 1 to 3 for "qel1" to "qel3"; 0 for a plain RIFF AVI file.
    int variant = 0;
    uint32_t variantCode = 0;

    uint32_t width = 0;
    uint32_t height = 0;
    double frameRate = 0;
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t codec = 0;
    int videoStreamIndex = -1;
    uint32_t videoChunkId = 0;
    uint64_t videoFrames = 0;
    bool hasVideoFormat = false;
    std::vector<uint8_t> bitmapHeader;
    std::vector<AviAudioTrack> audio;
    size_t currentAudio = 0;

    uint8_t headerBlock[aviro::kBlockSize]{};
    uint32_t blockLength = 0;

    uint32_t pieces[aviro::kMaxPieces]{};
    // The entries found behind the last index piece of an unfinished file.
    std::vector<AviChunkEntry> tail;
    uint64_t totalEntries = 0;

    std::vector<AviKeyEntry> keys;
    std::vector<AviAlarmEntry> alarms;
    // Plain files: "idx1" entries by absolute chunk offset (sorted).
    std::vector<AviChunkEntry> plainIndex;

    std::vector<AviMovieRange> movies;
    uint64_t position = 0;
    uint32_t durationSeconds = 0;
    // A damaged chunk head was read past and logged (avi_movie_damage.h).
    bool damageLogged = false;
};

// The same over an open descriptor, which the context does not close.
AviContext* AviOpenReadFd(int fd, const AviOpenOptions& options);
// 0 or -1.
int AviParseHeaders(AviContext* context, const AviOpenOptions& options);
// Mode 3 rebuilds the key and alarm indexes of a "qel1" file from its index
// pieces and the chunks behind the last one. 0 or -1.
int AviBuildIndex(AviContext* context, int mode);
// The time of key entry `index`; positions the context at its chunk. 0, or
// -1 for an index outside the key index.
int AviGetKeyEntry(AviContext* context, size_t index, uint64_t* time);
// Reads until `count` bytes are in or the file ends; the count read.
size_t AviReadFully(void* buffer, size_t count, int fd, uint64_t offset);
