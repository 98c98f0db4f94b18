/*
 * Builds .krv recordings and drives the loaded plugin through its exports, so that tests need not
 * handle callbacks or raw handles themselves. KrvName and PlanForMask take the same channel mask,
 * one for the file's name and one for its contents, and a test keeps the two in step. Searches and
 * reads all go through the one Module(), and their results are copied into vectors that the test
 * owns.
 */
#include "tests/plugins/krv/krv_test_support.h"

#include <sys/stat.h>

#include <cstdio>

#include "tests/support/test_home.h"
#include "tests/support/test_processes.h"

namespace krvtest {

// The load is tried once, on the first call. If it fails, the pointer stays null and each later
// call throws again without a new attempt.
ZideroModule& Module() {
    static std::unique_ptr<ZideroModule> module = ZideroModule::Load("avsrc_krv");
    if (!module) throw std::runtime_error("avsrc_krv.so does not load");
    return *module;
}

std::string FreshFolder(const std::string& name) {
    const std::string folder = testsupport::HomeRoot() + "/" + name + "-" + testsupport::RandomSuffix() + "/";
    // ADD_FAILURE marks the test as failed but does not end it, so the path is returned even when
    // the folder could not be made.
    if (mkdir(folder.c_str(), 0700) != 0) ADD_FAILURE() << "cannot create " << folder;
    return folder;
}

std::string KrvName(const std::string& clock, const std::string& mask, char alarm) {
    return "H20240115-" + clock + alarm + "000" + mask + ".krv";
}

krvfixtures::RecordingPlan PlanForMask(unsigned mask, int pictures) {
    krvfixtures::RecordingPlan plan;
    // Bit c of the mask stands for channel c, so 0x06 plans channels 1 and 2.
    for (int c = 0; c < 16; ++c) {
        if ((mask & (1u << c)) == 0) continue;
        krvfixtures::ChannelPlan channel;
        channel.channel = c;
        channel.pictures = pictures;
        // This is read before the push_back below, so it is true for the lowest channel of the
        // mask and false for the others.
        channel.information = plan.channels.empty();
        plan.channels.push_back(channel);
    }
    return plan;
}

FrameCopy Copy(const ZIDERO_FRAME& frame) {
    return {frame.pts, frame.type, std::vector<uint8_t>(frame.data, frame.data + frame.size)};
}

OpenedFile::OpenedFile(const std::string& path, int channel) {
    result_ = Module().ZIDERO_FEOpenFile(path.c_str(), channel, nullptr, 0, 0, &handle_);
    // A failed open leaves the handle null, whatever the call wrote there, so the destructor
    // closes only what was opened.
    if (result_ != 0) handle_ = nullptr;
}

OpenedFile::~OpenedFile() {
    if (handle_ != nullptr) Module().ZIDERO_FECloseFile(handle_);
}

// Reads from the current position until the first result other than 0, so an error ends the list
// just as the end of the file does.
std::vector<FrameCopy> OpenedFile::ReadAll() {
    std::vector<FrameCopy> frames;
    ZIDERO_FRAME frame{}, info{};
    while (Module().ZIDERO_FEReadFrame(handle_, &frame, &info) == 0) frames.push_back(Copy(frame));
    return frames;
}

namespace {

void CollectGroup(const ZIDERO_FILE_GROUP* group, void* user) {
    static_cast<std::vector<ZIDERO_FILE_GROUP>*>(user)->push_back(*group);
}

}  // namespace

std::vector<ZIDERO_FILE_GROUP> Groups(int (*search)(const char*, void*, ZIDERO_GROUP_CALLBACK), const std::string& at,
                                      int* result) {
    std::vector<ZIDERO_FILE_GROUP> groups;
    const int r = search(at.c_str(), &groups, CollectGroup);
    if (result) *result = r;
    return groups;
}

}  // namespace krvtest
