/*
 * Gets one decoded picture out of a recording. Frames come from a ChannelReader and go packet by
 * packet into a private single-threaded decoder, and the first picture that comes back ends the
 * search. The BMP writer opens its own reader for this, while the size probe needs no reader and
 * decodes one packet alone.
 */
#include "outside/zentho/read/first_frame_picture.h"

#include <memory>
#include <stdexcept>

#include "outside/zentho/media/video_decoder.h"
#include "outside/zentho/media/snapshot_writer.h"

namespace zentho {

AVFramePtr FirstPicture(ChannelReader& reader) {
    VideoDecoder decoder(1);  // one thread: a picture comes out of the packet that made it
    bool keySeen = false;
    for (int read = 0; read < kFirstFrameReadLimit; ++read) {
        MediaFrame frame;
        const ChannelReader::ReadStatus status = reader.Read(frame);
        if (status == ChannelReader::ReadStatus::End) break;
        // A failed read still uses up one round of the limit, so a file that keeps failing ends
        // the loop too.
        if (status == ChannelReader::ReadStatus::Error || frame.kind != MediaFrame::Kind::Video) continue;
        keySeen = keySeen || frame.key;
        // Packets ahead of the first key frame refer to pictures this decoder never saw.
        if (!keySeen) continue;
        AVFramePtr picture;
        if (decoder.Send(*frame.packet) && decoder.Receive(picture)) return picture;
    }
    // Ending the stream makes the decoder give up a picture it still holds back, for example when
    // the file stops right after its key frame.
    decoder.SendEnd();
    AVFramePtr picture;
    return decoder.Receive(picture) ? std::move(picture) : nullptr;
}

bool DecodedPictureSize(const AVPacket& keyFrame, int& width, int& height) {
    VideoDecoder decoder(1);
    AVFramePtr picture;
    if (!decoder.Send(keyFrame)) return false;
    decoder.SendEnd();
    if (!decoder.Receive(picture)) return false;
    width = picture->width;
    height = picture->height;
    return true;
}

int WriteFirstFramePicture(LoadedModule& module, const std::string& path, int channel,
                           const ZIDERO_KEY* keys, int keyCount, const std::string& bmpPath,
                           QImage* picture) {
    std::unique_ptr<ChannelReader> reader;
    if (ChannelReader::Open(module, path, channel, keys, keyCount, reader) != 0) return 1;
    const AVFramePtr first = FirstPicture(*reader);
    if (!first) return 1;
    const QImage image = PictureAtSourceSize(*first);
    if (!WriteBmpFile(image, bmpPath)) return 1;
    if (picture != nullptr) *picture = image;
    return 0;
}

}  // namespace zentho
