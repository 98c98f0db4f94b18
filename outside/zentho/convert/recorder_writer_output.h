// A converted recorder file (".264", or ".avi" where the module writes it)
// through the writing exports of the module that read the source: video as
// Annex B packets, the sound as read (G.726 in the recorders' blocks split
// by the writer, bare G.726 and G.711 frame by frame; a G.726 rate the
// file's reader would not take fails Open, logged), and the master channel's
// information records in the recorder's own block layout, so the copy
// reopens in the player with its track, curves and lamps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "outside/zentho/convert/convert_output.h"
#include "outside/zentho/host/loaded_module.h"
#include "outside/zentho/media/audio_format.h"
#include "media_source/recorder_info_block.h"

namespace zentho {

struct RecorderWriterSetup {
    std::optional<AudioFormat> sound;  // none: a silent copy
    int g726BitRateOnly = 0;           // bit/s: the only G.726 rate the file's reader takes; 0 any
    std::vector<uint8_t> head;         // the master channel's recorder header block
    RecorderUnits units = RecorderUnits::Inverted;
    // µs since 1970 (local clock) of the group start: the AVI writer stores
    // each frame's own time.
    int64_t groupStartClockUs = 0;
};

class RecorderWriterOutput final : public ConvertOutput {
public:
    // The module's writer for `path` (the temporary name, which keeps the
    // extension and first letter the writer chooses by); null when the
    // module has none or refuses the path.
    static std::unique_ptr<RecorderWriterOutput> Create(const LoadedModule& module, const std::string& path,
                                                        RecorderWriterSetup setup);
    // A writer never finished is closed as it stands; the caller removes
    // the file.
    ~RecorderWriterOutput() override;

    bool Open(const VideoTrack& video, const std::vector<uint8_t>& firstSound, int64_t startGroupUs) override;
    bool WriteVideo(const AVPacket& packet, bool key, int64_t timeUs) override;
    bool WriteSound(const uint8_t* data, size_t size, int64_t timeUs) override;
    bool WriteInfo(const std::vector<uint8_t>& record, int64_t timeUs) override;
    bool TakesInfo() const override { return true; }
    bool Finish() override;

private:
    RecorderWriterOutput(const LoadedModule& module, void* writer, RecorderWriterSetup setup);
    bool WriteFrame(uint32_t type, const uint8_t* data, size_t size, int64_t timeUs, int audioRate, int blockSize);
    bool Close();

    const LoadedModule& module_;
    void* writer_;
    RecorderWriterSetup setup_;
    bool sounding_ = false;
    int audioRate_ = 0;        // kbit/s of G.726 in the recorders' blocks, else 0
    int64_t startClockUs_ = 0;  // of the output start
};

}  // namespace zentho
