/*
 * Gives the tests one table of function pointers per library and two helpers that work through it,
 * so the same test can run against either library. A test takes the table from Library, a path
 * from FreshPath, writes a recording with WriteThroughLibrary, opens it with the table's openFile
 * and hands the reader to ReadAll. The tables live in a static map until the process ends, which
 * keeps the returned references valid. Closing the reader stays with the test.
 */
#include "tests/outside/aviro/aviro_test_support.h"

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "platform/core/folders.h"
#include "tests/support/test_home.h"

namespace avitest {

AviroApi& Library(const std::string& name) {
    static std::map<std::string, std::unique_ptr<AviroApi>> loaded;
    auto& api = loaded[name];
    if (api) return *api;
    api = std::make_unique<AviroApi>();
    api->library = core::DynamicLibrary::Open(core::ProgramFolder() + name + ".so");
    EXPECT_TRUE(api->library.IsOpen()) << api->library.Error();
    // The pointer's own type, taken from the declaration in the header, serves as the cast's
    // target, so no signature is repeated here. A missing symbol is reported by name and the
    // search goes on.
    auto find = [&](auto& pointer, const char* symbol) {
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(api->library.Symbol(symbol));
        EXPECT_NE(pointer, nullptr) << symbol;
    };
    find(api->openFile, "AR_OpenFile");
    find(api->readFrame, "AR_ReadFrame");
    find(api->forwardIFrame, "AR_ForwardIFrame");
    find(api->backwardIFrame, "AR_BackwardIFrame");
    find(api->seekFirstIFrame, "AR_Seek_FirstIFrame");
    find(api->seekIFrame, "AR_Seek_IFrame");
    find(api->totalTime, "AR_Get_Total_Time");
    find(api->totalUs, "AR_Get_Total_Us");
    find(api->readHeader, "AR_ReadHeader");
    find(api->closeFile, "AR_CloseFile");
    find(api->writeOpen, "AW_OpenFile");
    find(api->writeIndex, "AW_set_index");
    find(api->writeVideo, "AW_Set_Video");
    find(api->writeAudio, "AW_Set_Audio");
    find(api->writeHeader, "AW_WriteHeader");
    find(api->writeFrame, "AW_WriteFrame");
    find(api->writeClose, "AW_CloseFile");
    return *api;
}

std::string FreshPath(const std::string& name) {
    static int counter = 0;
    // The counter gives each call its own folder, so two files of the same name do not meet:
    // aviro1/, then aviro2/.
    const std::string folder = testsupport::HomeRoot() + "/aviro" + std::to_string(++counter) + "/";
    core::MakeFolders(folder, 0700);
    return folder + name;
}

int WriteThroughLibrary(AviroApi& api, const std::string& path, const std::vector<uint8_t>& head,
                        const std::vector<avifixture::AviFrameSpec>& frames, const AudioFormat& audio) {
    AviroWriter* writer = api.writeOpen(path.c_str());
    if (writer == nullptr) return kAviErrOpen;
    // From here on the first error is kept and the later steps are skipped, but the writer is
    // still closed. The result of closing counts when nothing failed before it.
    int result = api.writeIndex(writer, 1);
    if (result == 0) result = api.writeVideo(writer, 352, 288, 25.0, "H264");
    if (result == 0) result = api.writeAudio(writer, 1, 8000, audio.bits, audio.formatTag, audio.bitRate);
    if (result == 0 && !head.empty())
        result = api.writeHeader(writer, head.data(), static_cast<uint32_t>(head.size()));
    for (const auto& frame : frames) {
        if (result != 0) break;
        result = api.writeFrame(writer, frame.bytes.data(), static_cast<uint32_t>(frame.bytes.size()), frame.kind,
                                frame.key ? 1 : 0, frame.time, 0);
    }
    const int closed = api.writeClose(writer);
    return result != 0 ? result : closed;
}

std::vector<ReadFrame> ReadAll(AviroApi& api, AviroReader* reader) {
    std::vector<ReadFrame> frames;
    std::vector<uint8_t> buffer(512000);
    for (;;) {
        ReadFrame frame;
        uint64_t check = 0;
        const int length = api.readFrame(reader, buffer.data(), static_cast<uint32_t>(buffer.size()), &frame.type,
                                         &frame.key, &frame.time, &check);
        // Zero and negative lengths both end the loop, so a read error looks like the end of the
        // file; tests notice it by the number of frames.
        if (length <= 0) break;
        frame.bytes.assign(buffer.begin(), buffer.begin() + length);
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace avitest
