/*
 * Scans one channel frame by frame through a reader opened for this call alone, and copies out the
 * first usable GPS block; the reader is released on every return.
 */
#include "outside/zentho/play/first_gps_fix.h"

#include <memory>

#include "outside/zentho/read/channel_reader.h"
#include "media_source/ext_info.h"

namespace zentho {

int ReadFirstGpsFix(LoadedModule& module, const std::string& path, int channel, const ZIDERO_KEY* keys,
                    int keyCount, uint64_t startPts, int maxFrames, ZIDERO_GPS_INFO& out) {
    std::unique_ptr<ChannelReader> reader;
    if (ChannelReader::Open(module, path, channel, keys, keyCount, reader) != 0) return 1;
    // A reader just opened stands at the file's beginning.
    if (startPts > reader->FileInfo().firstPts && !reader->SeekKeyFrame(startPts)) return 1;
    // Failed reads and frames of other kinds count too, so the loop ends even if the reader keeps
    // returning errors.
    for (int read = 0; read < maxFrames; ++read) {
        MediaFrame frame;
        const ChannelReader::ReadStatus status = reader->Read(frame);
        if (status == ChannelReader::ReadStatus::End) break;
        if (status == ChannelReader::ReadStatus::Error || frame.kind != MediaFrame::Kind::Info ||
            frame.pts < startPts)
            continue;
        ExtInfoBlocks blocks;
        if (FindExtInfoBlocks(frame.info.data(), frame.info.size(), blocks) && blocks.hasGps && blocks.gps.valid == 1) {
            // The only write to out: a caller's struct is left as it was when 1 is returned.
            out = blocks.gps;
            return 0;
        }
    }
    return 1;
}

}  // namespace zentho
