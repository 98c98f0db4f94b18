#include "outside/zentho/convert/output_choice.h"

#include "foundation/helpers/log.h"
#include "outside/zentho/convert/output_file.h"
#include "outside/zentho/convert/recorder_writer_output.h"

namespace zentho {

namespace {

// From 1601-01-01 to 1970-01-01.
constexpr int64_t kUs1601To1970 = 11644473600LL * 1000000;

// The .264 reader takes every sound for G.726 at 40 kbit/s.
constexpr int kStream264G726BitRate = 40000;

// Whether a recorder file of `extension` carries `sound` so that its reader
// gives it back: AVI takes G.711 at 8 kHz mono, by its own format tags, and
// G.726; .264 takes G.726 alone (its rate is checked on the first frame).
bool RecorderFileTakes(const std::string& extension, const std::optional<AudioFormat>& sound) {
    if (!sound) return true;
    switch (sound->coding) {
        case AudioCoding::G726: return true;
        case AudioCoding::ALaw:
        case AudioCoding::MuLaw: return extension == ".avi" && sound->sampleRate == 8000 && sound->channels == 1;
        default: return false;
    }
}

RecorderWriterSetup RecorderSetupFor(const std::string& path, const OutputSource& source) {
    RecorderWriterSetup setup;
    setup.sound = source.sound;
    if (LowerExtension(path) == ".264") setup.g726BitRateOnly = kStream264G726BitRate;
    setup.head = source.master->VideoHead();
    // The AVI reader takes the units as stored, except in the files of the
    // recorders whose names begin with 'H' or 'I'.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const bool inverted =
        LowerExtension(path) == ".264" || name.rfind('H', 0) == 0 || name.rfind('I', 0) == 0;
    setup.units = inverted ? RecorderUnits::Inverted : RecorderUnits::AsStored;
    const TimelineChannel& first = source.timeline->Channel(0);
    setup.groupStartClockUs = first.startUs - first.offsetUs - kUs1601To1970;
    return setup;
}

}  // namespace

std::unique_ptr<ConvertOutput> MakeConvertOutput(const std::string& path, const std::string& temporaryPath,
                                                 const OutputSource& source) {
    const std::string extension = LowerExtension(path);
    if ((extension == ".264" || extension == ".avi") && source.h264 && RecorderFileTakes(extension, source.sound)) {
        if (auto writer = RecorderWriterOutput::Create(*source.module, temporaryPath, RecorderSetupFor(path, source)))
            return writer;
    }
    const char* format = MuxerFormatOf(extension);
    if (!format) {
        if (extension == ".264" && source.sound)
            CLog::Write(CLog::GetInstance(), 2, "%s: the source's sound (%s) has no place in a .264 file",
                        path.c_str(), SoundKindName(*source.sound).c_str());
        return nullptr;
    }
    return std::make_unique<ContainerOutput>(temporaryPath, format, source.sound, source.texts, source.stopped);
}

}  // namespace zentho
