// The key-frame index of a plain RIFF AVI file (FFmpeg's and others'): its
// video chunks in every movie list, key flags from "idx1" where it covers a
// chunk, else from an IDR slice or parameter set at the chunk's start.
#pragma once

#include <cstddef>
#include <cstdint>

struct AviContext;

// Fills the context's key index (with ordinals and the frame times of the
// plain layout) and its video frame count.
void AviIndexPlainFile(AviContext& context);
// The time of video frame `ordinal` of a plain file: (n + 1) x 10^6 x scale
// / rate microseconds; 0 when the rate is 0.
uint64_t AviPlainFrameTime(const AviContext& context, uint64_t ordinal);
// Whether the video chunk whose header is at `offset` is a key frame.
bool AviPlainIsKeyChunk(const AviContext& context, uint64_t offset);
// Whether Annex B bytes begin an IDR picture (or carry a sequence parameter
// set before it).
bool AviStartsKeyPicture(const uint8_t* data, size_t size);
