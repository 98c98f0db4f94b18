/*
 * Gives the record-file family its own grouping on top of the common search base. SearchPattern
 * lists the files of one pattern, then passes ReportGroups two callbacks: one picks the files that
 * belong together, the other fills the group's header by opening its files. Both callbacks go
 * through virtual methods, so a derived search can replace either step. The record list lives for
 * one SearchPattern call, and readers opened for a header are closed before the group is accepted.
 */
#include "plugins/rec/rec_bases.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/helpers/debug_output.h"
#include "foundation/helpers/log.h"

namespace avsrcrec {
namespace {

constexpr int kAudioTypeLargeFrames = 4;
constexpr int kLargeFrameBytes = 8192;
constexpr int kFrameBytes = 1280;
constexpr int kGroupChannels = 16;

int SecondOfDay(const SYSTEMTIME& time) { return time.wHour * 3600 + time.wMinute * 60 + time.wSecond; }

bool SameSecondOfDay(const SYSTEMTIME& record, const SYSTEMTIME& seed) {
    return SecondOfDay(record) == SecondOfDay(seed);
}

bool WithinGroupTolerance(const SYSTEMTIME& record, const SYSTEMTIME& seed) {
    // The difference counts in both directions and the limit is inclusive: with a seed of
    // 10:00:06, records from 10:00:00 to 10:00:12 match. The date is not compared here.
    return std::abs(SecondOfDay(record) - SecondOfDay(seed)) <= CRecSearch::kGroupToleranceSeconds;
}

}  // namespace

void CRecFile::SetWaveFormat(int audioType, int channels, int samplesPerSec, int bitsPerSample) {
    m_waveFormat.channels = static_cast<uint16_t>(channels);
    m_waveFormat.samplesPerSec = static_cast<uint32_t>(samplesPerSec);
    m_waveFormat.bitsPerSample = static_cast<uint16_t>(bitsPerSample);
    // Bytes of one sample over the channels: 2 channels of 16 bits give 2 * 16 / 8 = 4.
    m_waveFormat.blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
    m_audioType = audioType;
    m_frameBytes = audioType == kAudioTypeLargeFrames ? kLargeFrameBytes : kFrameBytes;
}

int CRecSearch::ScanFolder(const char* folder, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                           ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames) {
    // A null folder gives the same 1 as a folder where no file opens.
    if (folder == nullptr) return 1;
    std::vector<FolderId> inside;
    return CheckFolderWalk(folder, inside, keys, keyCount, checkKey, terminal, ioNames);
}

int CRecSearch::CheckFolder(const char* folder, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                            ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames) {
    return ScanFolder(folder, keys, keyCount, checkKey, terminal, ioNames);
}

bool CRecSearch::FillGroupInfo(ZIDERO_FILE_GROUP* group) {
    // Caps the loop at 16 entries whatever count the group carries; a count of 0 skips the loop
    // and ends in false.
    const uint32_t count = std::min<uint32_t>(group->count, kGroupChannels);
    // Readers opened before the one that gives the header stay open until it
    // is found, as the family always did.
    std::vector<std::unique_ptr<::CRecFile>> opened;
    for (uint32_t i = 0; i < count; ++i) {
        const char* path = group->paths[i];
        // Preset to failure, so a reader returned without a result written still counts as not
        // opened.
        int result = 1;
        std::unique_ptr<::CRecFile> reader(OpenRecFile(path, group->channel[i], nullptr, 0, 0, &result));
        if (!reader || result != 0) return false;
        ZIDERO_FILE_INFO info{};
        reader->GetFileInfo(&info);
        // A file of length 0 is passed over unless it is the last: lengths 0, 0, 5000 take the
        // header from the third file, and so do 0, 0, 0, then with length 0. Files after the
        // chosen one are not opened, so they cannot drop the group.
        if (info.durationMs == 0 && i + 1 < count) {
            opened.push_back(std::move(reader));
            continue;
        }
        reader->GetIOName(&group->ioNames);
        if (info.start.wYear != 0) {
            group->start = info.start;
        } else {
            // Cleared first because the name may supply just hour, minute and second; the date
            // fields then stay 0 instead of keeping old values.
            group->start = SYSTEMTIME{};
            GetFileTime(path, &group->start);
        }
        group->durationMs = info.durationMs;
        // The alarm digit can be larger than 1; the group keeps a plain 0 or 1.
        group->alarmFlag = IsAlarmFile(path) ? 1 : 0;
        reader->CloseFile();
        for (auto& earlier : opened) earlier->CloseFile();
        return true;
    }
    return false;
}

void CRecSearch::ListFiles(const char* folder, const char* pattern, std::vector<ZIDERO_FILE_RECORD>& records) {
    // The vector may already hold records; logging starts behind them and counts the new ones from
    // 1.
    const size_t before = records.size();
    ::CRecSearch::ListFiles(folder, pattern, records);
    for (size_t i = before; i < records.size(); ++i) {
        CLog::Write(CLog::GetInstance(), 2, "%s", "2");
        DebugPrintf("%zu", i + 1 - before);
    }
}

void CRecSearch::MatchGroupFiles(const std::vector<ZIDERO_FILE_RECORD>& records, std::vector<bool>& taken,
                                 std::vector<ZIDERO_FILE_RECORD>& candidates) {
    MatchGroupFilesBy(records, taken, candidates, SIZE_MAX, SameSecondOfDay, WithinGroupTolerance);
}

void CRecSearch::SearchPattern(const char* folder, const char* pattern, void* user, ZIDERO_GROUP_CALLBACK callback) {
    std::vector<ZIDERO_FILE_RECORD> records;
    ListFiles(folder, pattern, records);
    ReportGroups(
        records,
        [this](const std::vector<ZIDERO_FILE_RECORD>& all, std::vector<bool>& taken,
               std::vector<ZIDERO_FILE_RECORD>& candidates) { MatchGroupFiles(all, taken, candidates); },
        [this](ZIDERO_FILE_GROUP* group) { return FillGroupInfo(group); }, user, callback);
}

}  // namespace avsrcrec
