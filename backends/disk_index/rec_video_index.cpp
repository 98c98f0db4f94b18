/*
 * Loads a recorder disk's index into memory and later serves rows from its section and event
 * tables. Both entry points find the index file by their own folder rule and meet in
 * LoadFromSource, which drops any earlier load, reads the head and then the entry table, and
 * closes again if either fails. The head must come first, since its table offsets, entry count and
 * channel count steer every later read. The source stays open after loading because section and
 * event rows are fetched on demand.
 */
#include "backends/disk_index/rec_video_index.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "backends/disk_index/disk_console.h"
#include "backends/disk_index/disk_folder.h"
#include "platform/core/byte_reader.h"

// The channel count is checked before anything else, so a refused count leaves an index loaded
// earlier in place. Zero must not pass, because LoadFromSource takes it to mean the letter form.
bool CRecVideoIndex::Initial(uint8_t diskNumber, const char* root, uint8_t channelCount) {
    if (channelCount < 1 || channelCount > 32) {
        DiskConsolePrintf(
            " CRecVideoIndex Initial is failed , reason : chnNum is error (normal :0 ~ 32)\n");
        return false;
    }
    // A missing root or a disk number out of range still goes through LoadFromSource with no
    // source, so the old index is closed and the failure printed in one place.
    if (root == nullptr || diskNumber >= kMaxDisks) return LoadFromSource(diskNumber, root, channelCount, nullptr);
    const std::string folder = TarvikDiskFolder(root, diskNumber);
    const std::string path = folder.empty() ? "" : FindDiskEntry(folder, "reclog.bin", false);
    DiskConsolePrintf("%s %d : pFile ===== %s\n", kRecVideoIndexSource, __LINE__, path.c_str());
    return LoadFromSource(diskNumber, root, channelCount,
                          path.empty() ? nullptr : core::RandomAccessSource::OpenFile(path));
}

// Passing 0 as the channel count turns off the comparison with the head's count and turns on the
// printing of each listed entry.
bool CRecVideoIndex::InitialByLetter(uint8_t diskNumber, const char* root) {
    if (root == nullptr || diskNumber >= kMaxDisks) return LoadFromSource(diskNumber, root, 0, nullptr);
    const std::string folder = DiskFolder(root, diskNumber);
    const std::string path = folder.empty() ? "" : FindDiskEntry(folder, "reclog.bin", false);
    DiskConsolePrintf("FILE =============== %s \n", path.c_str());
    return LoadFromSource(diskNumber, root, 0,
                          path.empty() ? nullptr : core::RandomAccessSource::OpenFile(path));
}

bool CRecVideoIndex::LoadFromSource(uint8_t diskNumber, const char* root, uint8_t channelCount,
                                    std::unique_ptr<core::RandomAccessSource> source) {
    // Must run before ReadHead replaces head_: the old day lists are freed by looping over the old
    // head_.chnnNum. From here on, a failed load leaves no index loaded.
    Close();
    // A null root keeps the root_ of an earlier call, which then appears in the message below.
    if (root != nullptr) {
        // A root that does not fit is refused, never cut.
        if (std::strlen(root) > kMaxIndexRootLength) {
            DiskConsolePrintf("open %s is failed \n", root);
            return false;
        }
        root_ = root;
    }
    if (diskNumber >= kMaxDisks) {
        DiskConsolePrintf("%s:%d disks is greater than the max NuM  ~\n", kRecVideoIndexSource,
                          __LINE__);
        return false;
    }
    // Set before the entries are read, since ReadEntries stamps this number into every listed
    // file.
    diskNumber_ = diskNumber;
    if (source == nullptr) {
        DiskConsolePrintf("open %s is failed \n", root_.c_str());
        return false;
    }
    source_ = std::move(source);
    if (!ReadHead(channelCount) || !ReadEntries(channelCount == 0)) {
        Close();
        return false;
    }
    return true;
}

bool CRecVideoIndex::ReadHead(uint8_t channelCount) {
    uint8_t bytes[kHeadSize];
    if (source_->ReadAt(0, bytes, sizeof bytes) != sizeof bytes) {
        DiskConsolePrintf("fread error!\n");
        return false;
    }
    core::ByteReader reader(bytes, sizeof bytes);
    RecLogHead head;
    // Fields sit at fixed offsets: headFlag at 0, chnnNum at 4, fileNum at 12, the three table
    // offsets at 16, 20 and 24. Bytes 28 to 59 are not parsed, yet a file without them is refused
    // above.
    reader.ReadU16(head.headFlag);
    reader.Skip(2);
    reader.ReadU16(head.chnnNum);
    reader.ReadU16(head.sectionsPerFile);
    reader.ReadU16(head.eventsPerFile);
    reader.Skip(2);
    reader.ReadU32(head.fileNum);
    reader.ReadU32(head.entryTableOffset);
    reader.ReadU32(head.sectionTableOffset);
    reader.ReadU32(head.eventTableOffset);
    // Stored before the checks, so after a refusal Head() shows the refused values while
    // ChannelCount() gives 0.
    head_ = head;
    if (head.fileNum == 0 || head.chnnNum == 0) {
        DiskConsolePrintf("%s:%d  m_headInfo.fileNum = %ld, m_headInfo.chnnNum == %d\n",
                          kRecVideoIndexSource, __LINE__, static_cast<long>(head.fileNum),
                          head.chnnNum);
        return false;
    }
    if (channelCount != 0 && head.chnnNum != channelCount) {
        DiskConsolePrintf("%s:%d ,m_headInfo.chnnNum == %d, chnNum = %d ,is error\n",
                          kRecVideoIndexSource, __LINE__, head.chnnNum, channelCount);
        return false;
    }
    if (head.headFlag != kHeadFlag) {
        DiskConsolePrintf("%s:%d m_headInfo.headFlag == %d\n", kRecVideoIndexSource, __LINE__,
                          head.headFlag);
        return false;
    }
    // Entry numbers are cast to 16 bits in ReadEntries: 65536 entries use 0 to 65535, and one more
    // would wrap round to 0.
    if (head.fileNum > kMaxEntries) {
        DiskConsolePrintf("%s:%d m_headInfo.fileNum = %ld, more entries than numbers\n",
                          kRecVideoIndexSource, __LINE__, static_cast<long>(head.fileNum));
        return false;
    }
    return true;
}

bool CRecVideoIndex::ReadEntries(bool printEntries) {
    // The table must lie inside the file before anything is allocated for it.
    const uint64_t tableSize = uint64_t{head_.fileNum} * kEntrySize;
    // The sum is made in 64 bits, so a large offset cannot wrap past the test. With at most 65536
    // entries of 56 bytes, the table takes no more than 3,670,016 bytes.
    if (head_.entryTableOffset + tableSize > source_->Size()) return false;
    std::vector<uint8_t> table(tableSize);
    if (source_->ReadAt(head_.entryTableOffset, table.data(), table.size()) != table.size())
        return false;

    const unsigned channels = head_.chnnNum;
    std::vector<std::vector<_file_info_st>> files(channels);
    core::ByteReader reader(table.data(), table.size());
    for (uint32_t entry = 0; entry < head_.fileNum; ++entry) {
        // Only the first 24 of an entry's 56 bytes are parsed, so each entry is sought by its
        // number.
        reader.Seek(size_t{entry} * kEntrySize);
        _file_info_st file{};
        uint32_t kind = 0;
        reader.ReadU32(file.entryFlags);
        reader.ReadU32(file.entryValue);
        reader.ReadU32(file.channel);
        reader.ReadU32(file.startTime);
        reader.ReadU32(file.endTime);
        reader.ReadU32(kind);
        const auto number = static_cast<uint16_t>(entry);
        // Only the low 16 bits decide: flags of 0x00010000 also count as a free slot.
        if ((file.entryFlags & 0xFFFF) == 0) {
            freeList_.AddTail(number);
            continue;
        }
        // The channel indexes `files` below, so it must be under the channel count.
        if (file.channel >= channels) {
            DiskConsolePrintf("%s:%d entry %u has channel %u of %u, passed over\n",
                              kRecVideoIndexSource, __LINE__, entry, file.channel, channels);
            continue;
        }
        file.fileIndex = number;
        file.diskNumber = diskNumber_;
        if (printEntries) {
            DiskConsolePrintf("chn ==== %ld, index = %d, time = %ld, endtime = %ld\n",
                              static_cast<long>(file.channel), entry,
                              static_cast<long>(file.startTime), static_cast<long>(file.endTime));
        }
        files[file.channel].push_back(file);
    }

    // A stable sort by start and appending give each list the order that
    // ordered insertion gives, in O(n log n) also for a recorder that wrapped.
    channelFiles_ = std::make_unique<FileList[]>(channels);
    channelOrder_.assign(channels, {});
    for (unsigned channel = 0; channel < channels; ++channel) {
        // Starts 500, 600, 100, 200 in entries 0 to 3 give the entry order 2, 3, 0, 1; equal
        // starts stay in entry order.
        std::stable_sort(files[channel].begin(), files[channel].end(),
                         [](const _file_info_st& a, const _file_info_st& b) {
                             return a.startTime < b.startTime;
                         });
        channelOrder_[channel].reserve(files[channel].size());
        for (const _file_info_st& file : files[channel])
            channelOrder_[channel].push_back(channelFiles_[channel].AddTail(file));
    }
    return true;
}

// Fills `words` with whole rows laid end to end and returns their number, which may be below
// rowCount. The callers' row sizes are multiples of 8 or 16 bytes, so a row always divides into
// 32-bit words.
uint32_t CRecVideoIndex::ReadRows(uint32_t tableOffset, uint32_t rowSize, uint32_t firstEntry,
                                  uint32_t rowCount, std::vector<uint32_t>& words) const {
    words.clear();
    // A row size of 0, from a head with no sections or events per file, would divide by zero
    // below; firstEntry under fileNum keeps the next subtraction from wrapping.
    if (source_ == nullptr || rowSize == 0 || firstEntry >= head_.fileNum) return 0;
    rowCount = std::min(rowCount, head_.fileNum - firstEntry);
    const uint64_t offset = uint64_t{tableOffset} + uint64_t{firstEntry} * rowSize;
    const uint64_t size = source_->Size();
    if (offset >= size) return 0;
    // With 100 bytes left, 32-byte rows and 5 rows wanted, 3 rows are read, giving 24 words. The
    // test above keeps size - offset from wrapping.
    const uint32_t rowsThere = static_cast<uint32_t>(std::min<uint64_t>(rowCount, (size - offset) / rowSize));
    if (rowsThere == 0) return 0;  // the table ends short of a whole row
    std::vector<uint8_t> bytes(size_t{rowsThere} * rowSize);
    const size_t got = source_->ReadAt(offset, bytes.data(), bytes.size());
    // A short read drops the row it cut, so no partly filled row reaches the caller.
    const uint32_t rows = static_cast<uint32_t>(got / rowSize);
    core::ByteReader reader(bytes.data(), size_t{rows} * rowSize);
    words.resize(size_t{rows} * rowSize / 4);
    for (uint32_t& word : words) reader.ReadU32(word);
    return rows;
}

// A pair takes 8 bytes: 4 sections per file make a 32-byte row, or 8 words.
uint32_t CRecVideoIndex::ReadSectionRows(uint32_t firstEntry, uint32_t rowCount,
                                         std::vector<uint32_t>& pairs) const {
    return ReadRows(head_.sectionTableOffset, uint32_t{head_.sectionsPerFile} * 8, firstEntry,
                    rowCount, pairs);
}

uint32_t CRecVideoIndex::ReadEventRows(uint32_t firstEntry, uint32_t rowCount,
                                       std::vector<uint32_t>& records) const {
    return ReadRows(head_.eventTableOffset, uint32_t{head_.eventsPerFile} * 16, firstEntry,
                    rowCount, records);
}

uint32_t CRecVideoIndex::GetFreeFileCount() const {
    return static_cast<uint32_t>(freeList_.GetCount());
}

// The day lists go first, while head_.chnnNum still matches them, as each day owns a separately
// allocated file list. head_, root_ and diskNumber_ keep their values.
void CRecVideoIndex::Close() {
    FreeDayLists();
    channelFiles_.reset();
    channelOrder_.clear();
    freeList_.RemoveAll();
    source_.reset();
}
