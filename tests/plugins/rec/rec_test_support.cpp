/*
 * Loads the module once per process and drives it through its exports, handing the tests plain
 * copies of what it returns. A test makes a folder, writes a built file into it and opens that
 * through an object that closes its handle at the end of its life. Reads and file information go
 * through that handle, while the expected video frames are worked out from the builder alone, so
 * the two sides can be compared with ==.
 */
#include "tests/plugins/rec/rec_test_support.h"

#include <sys/stat.h>

#include <memory>

#include <gtest/gtest.h>

#include "tests/support/test_home.h"

namespace rectest {

ZideroModule& Module() {
    static std::unique_ptr<ZideroModule> module = [] {
        auto loaded = ZideroModule::Load("avsrc_rec", true);
        if (loaded) {
            EXPECT_EQ(loaded->ZIDERO_Initialize(), 0);
        }
        return loaded;
    }();
    // The function returns a reference and has no way to report a failed load, so it records the
    // failure and ends the process.
    if (!module) {
        ADD_FAILURE() << "avsrc_rec.so did not load";
        abort();
    }
    return *module;
}

std::string FreshFolder(const std::string& name) {
    const std::string folder = testsupport::HomeRoot() + "/" + name + "/";
    // What an earlier run left has to go first, since mkdir fails on a folder that exists.
    testsupport::RemoveTree(folder);
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    return folder;
}

std::string Write(const std::string& folder, const std::string& name, const recfixture::RecordFileBuilder& builder) {
    const std::string path = folder + name;
    std::string error;
    EXPECT_TRUE(builder.Write(path, &error)) << path << ": " << error;
    return path;
}

OpenedFile::OpenedFile(const std::string& path) {
    result_ = Module().ZIDERO_FEOpenFile(path.c_str(), 0, nullptr, 0, 0, &handle_);
}

OpenedFile::~OpenedFile() {
    if (handle_ != nullptr) {
        EXPECT_EQ(Module().ZIDERO_FECloseFile(handle_), 0);
    }
}

FrameCopy OpenedFile::Next(Read read) {
    FrameCopy copy;
    ZIDERO_FRAME frame{};
    copy.result = (read ? read : Module().ZIDERO_FEReadFrame)(handle_, &frame, nullptr);
    // A failed read keeps only its result; PTS, type and bytes stay at their defaults.
    if (copy.result != 0) return copy;
    copy.pts = frame.pts;
    copy.type = frame.type;
    // Copied out, so the bytes stay valid whatever the module does with its buffer on the next
    // read.
    if (frame.data != nullptr) copy.bytes.assign(frame.data, frame.data + frame.size);
    return copy;
}

std::vector<FrameCopy> OpenedFile::ReadAll() {
    std::vector<FrameCopy> frames;
    for (FrameCopy frame = Next(); frame.result == 0; frame = Next()) frames.push_back(std::move(frame));
    return frames;
}

ZIDERO_FILE_INFO OpenedFile::Info() {
    ZIDERO_FILE_INFO info{};
    EXPECT_EQ(Module().ZIDERO_FEGetFileInfo(handle_, &info), 0);
    return info;
}

FrameCopy PictureFrame(const recfixture::RecordFileBuilder& builder, int number, uint64_t startUs) {
    const auto& picture = builder.Pictures().at(static_cast<size_t>(number));
    // Milliseconds become microseconds: picture 10 at 400 ms lies 400000 after the start.
    return {0, startUs + static_cast<uint64_t>(builder.PictureTimeMs(number)) * 1000,
            picture.keyFrame ? ZIDERO_FRAME_KEY_VIDEO : ZIDERO_FRAME_VIDEO, picture.bytes};
}

}  // namespace rectest
