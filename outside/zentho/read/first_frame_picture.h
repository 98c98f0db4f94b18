// The first picture of a recording channel, with a reader and a decoder of
// its own, never the playing ones.
#pragma once

#include <string>

class QImage;

#include "outside/zentho/host/loaded_module.h"
#include "outside/zentho/media/av_pointers.h"
#include "outside/zentho/read/channel_reader.h"
#include "media_source/zidero.h"

namespace zentho {

// How many frames are read at most before giving up.
constexpr int kFirstFrameReadLimit = 500;

// The first picture that decodes from a key frame on, read from where
// `reader` stands, within the read limit; null when none does.
AVFramePtr FirstPicture(ChannelReader& reader);

// The size of the picture a key frame decodes to; false when it does not.
bool DecodedPictureSize(const AVPacket& keyFrame, int& width, int& height);

// Reads `channel` of `path` from its beginning until a key frame decodes
// and writes that picture at its source size as a 24-bit BMP to `bmpPath`.
// 0 written, 1 not (no picture within kFirstFrameReadLimit frames, the file
// does not open or the write fails). With `picture`, the picture written
// goes there too.
int WriteFirstFramePicture(LoadedModule& module, const std::string& path, int channel,
                           const ZIDERO_KEY* keys, int keyCount, const std::string& bmpPath,
                           QImage* picture = nullptr);

}  // namespace zentho
