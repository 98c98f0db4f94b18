// The queries through libDiskvale.so, with nothing of the library but its
// interface header.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "backends/disk_index/diskvale.h"
#include "tests/fixtures/disk_recordings/recorder_disk_builder.h"
#include "tests/support/test_home.h"

namespace {

using testsupport::DiskEntry;
using testsupport::RecorderDiskBuilder;

template <class T>
std::vector<T> Items(CMyList<T>& list) {
    std::vector<T> items;
    for (auto* position = list.GetHeadPosition(); position != nullptr;)
        items.push_back(list.GetNext(position));
    return items;
}

// Frees the lists a query filled.
template <class T, int N>
struct ChannelLists {
    CMyList<T> lists[N];
    CMyList<T>* data() { return lists; }
};

std::string DiskSet(const std::string& name, const std::vector<std::pair<unsigned, RecorderDiskBuilder>>& disks) {
    const std::string root = testsupport::HomeRoot() + "/" + name;
    for (const auto& [number, disk] : disks) disk.WriteTo(root + "/" + testsupport::TarvikFolderName(number));
    return root;
}

_PartitionLogInfo_st Partition(uint8_t disk) { return {{0, 0}, disk}; }

TEST(VideoIndexExportsTest, AProgramWithTheHeaderAloneLoadsAndQueries) {
    RecorderDiskBuilder disk;
    disk.File(1, 1000, 1600);
    const std::string root = DiskSet("alone", {{0, disk}});
    _PartitionLogInfo_st partitions[] = {Partition(0)};
    const unsigned long handle = VideoIndexManagerInitial(partitions, 1, root.c_str(), 4);
    ASSERT_NE(handle, 0u);
    ChannelLists<_file_info_st, 4> files;
    EXPECT_EQ(VideoIndexManagerGetFileInfo(handle, 0xF, 0, 5000, files.data(), 4), 1);
    ASSERT_EQ(files.lists[1].GetCount(), 1);
    EXPECT_EQ(files.lists[1].Head()->data.startTime, 1000u);
    EXPECT_EQ(add(2, 3), 5);
    VideoIndexManagerDestory(handle);
}

}  // namespace
