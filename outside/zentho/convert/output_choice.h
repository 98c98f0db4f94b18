// The output a conversion or a combining job writes for a path, chosen by
// its real name's extension and the sound it will carry: a recorder file
// (".264", or ".avi" where the module's writer takes the path) through the
// writer of the module that read the source when its reader gives that
// sound back, else MP4 or AVI through libavformat.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "outside/zentho/convert/container_output.h"
#include "outside/zentho/convert/convert_output.h"
#include "outside/zentho/host/loaded_module.h"
#include "outside/zentho/media/audio_format.h"
#include "outside/zentho/read/channel_reader.h"
#include "outside/zentho/read/group_timeline.h"

namespace zentho {

struct OutputSource {
    const LoadedModule* module = nullptr;  // that read the source
    // Of the group the output starts with: its master channel's header block
    // heads a recorder file, its start gives the frames their clock times.
    const ChannelReader* master = nullptr;
    const GroupTimeline* timeline = nullptr;
    std::optional<AudioFormat> sound;  // none: a silent output
    bool h264 = true;                  // the pictures written are H.264 (recorder files carry nothing else)
    ContainerTexts texts;
    SoundTrack::StopCheck stopped;  // the job's stop, seen while a long silence is filled
};

// The output under `temporaryPath` (whose writer the module chooses by the
// final name it stands for); null (logged when the sound is why) when
// neither a module's writer nor a muxer writes `path`'s kind.
std::unique_ptr<ConvertOutput> MakeConvertOutput(const std::string& path, const std::string& temporaryPath,
                                                 const OutputSource& source);

}  // namespace zentho
