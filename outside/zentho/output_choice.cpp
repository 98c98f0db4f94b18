/*
 * Chooses how a conversion is written: H.264 going to .264 or .avi is first offered to a writer
 * made from the source's module, and everything else, or a failure there, falls to a container
 * muxer picked by extension. An extension without a muxer format gives null.
 */
#include "outside/zentho/output_choice.h"

#include "outside/zentho/output_file.h"
#include "outside/zentho/recorder_writer_output.h"

namespace zentho {

namespace {

// From 1601-01-01 to 1970-01-01.
constexpr int64_t kUs1601To1970 = 11644473600LL * 1000000;

RecorderWriterSetup RecorderSetupFor(const std::string& path, const OutputSource& source) {
    RecorderWriterSetup setup;
    setup.sound = source.sound;
    setup.head = source.master->VideoHead();
    // The AVI reader takes the units as stored, except in the files of the
    // recorders whose names begin with 'H' or 'I'.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // rfind with position 0 matches only at the start of the name, and case counts: "Ia.avi" is
    // inverted, "ia.avi" is not.
    const bool inverted =
        LowerExtension(path) == ".264" || name.rfind('H', 0) == 0 || name.rfind('I', 0) == 0;
    setup.units = inverted ? RecorderUnits::Inverted : RecorderUnits::AsStored;
    const TimelineChannel& first = source.timeline->Channel(0);
    // startUs counts from 1601; taking off the channel's offset gives the group's own start, which
    // is then moved to the 1970 epoch.
    setup.groupStartClockUs = first.startUs - first.offsetUs - kUs1601To1970;
    return setup;
}

}  // namespace

std::unique_ptr<ConvertOutput> MakeConvertOutput(const std::string& path, const std::string& temporaryPath,
                                                 const OutputSource& source) {
    const std::string extension = LowerExtension(path);
    if ((extension == ".264" || extension == ".avi") && source.h264) {
        if (auto writer = RecorderWriterOutput::Create(*source.module, temporaryPath, RecorderSetupFor(path, source)))
            return writer;
    }
    const char* format = MuxerFormatOf(extension);
    if (!format) return nullptr;
    return std::make_unique<ContainerOutput>(temporaryPath, format, source.sound, source.texts);
}

}  // namespace zentho
