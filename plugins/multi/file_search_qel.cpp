/*
 * Answers questions about recording names, opens recordings and runs the searches. The name
 * queries hand over to the Recording helpers and turn their bool into 1 or 0. OpenRecFile makes a
 * reader and gives it away only once it has opened its file. SearchFile and SearchMatchFile differ
 * in how they collect records, then both pass them to GroupFilesByName, which makes the callbacks.
 */
#include "plugins/multi/file_search_qel.h"

#include <strings.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/helpers/log.h"
#include "plugins/multi/crypto_library.h"
#include "plugins/multi/file_avi.h"
#include "plugins/multi/file_asf.h"
#include "plugins/multi/file_wav.h"
#include "plugins/multi/recording_name.h"
#include "plugins/multi/tarvik_logs.h"

namespace {

constexpr size_t kExtensionLength = 4;

// The length includes the dot. Checking it first keeps the pointer from landing before the start
// of a path shorter than four characters.
bool HasExtension(const char* path, const char* extension) {
    const size_t length = strlen(path);
    return length >= kExtensionLength && strcasecmp(path + length - kExtensionLength, extension) == 0;
}

}  // namespace

CFileSearchQEL::CFileSearchQEL()
    : m_crypto(LoadCryptoLibrary()),
      m_aviro{LoadAviroLibrary(kAviroNormalType), LoadAviroLibrary(kAviroRecorderType)} {}

CFileSearchQEL::~CFileSearchQEL() = default;

// The caller owns the returned reader. A null path or an unknown extension gives null with result
// 1; a failed open gives null with the reader's own code, and the reader is destroyed here.
CRecFile* CFileSearchQEL::OpenRecFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount,
                                      int checkKey, int* result) {
    int ignored = 1;
    if (result == nullptr) result = &ignored;
    *result = 1;
    if (path == nullptr) return nullptr;
    std::unique_ptr<CRecFile> reader;
    if (HasExtension(path, ".264")) {
        reader = std::make_unique<CFileAsf>();
    } else if (HasExtension(path, ".wav")) {
        reader = std::make_unique<CFileWav>();
    } else if (HasExtension(path, ".avi")) {
        const char* name = RecordingName(path);
        // The reader keeps a pointer to m_crypto, so this search object must outlive the AVI
        // readers it makes. A name that RecordingName does not recognise gets the recorder type.
        reader = std::make_unique<CFileAvi>(&m_crypto,
                                            name != nullptr && name[0] == 'I' ? kAviroNormalType : kAviroRecorderType);
    } else {
        return nullptr;
    }
    *result = reader->OpenFile(path, channel, keys, keyCount, checkKey);
    return *result == 0 ? reader.release() : nullptr;
}

const char* CFileSearchQEL::GetFileBaseName(const char* path) { return RecordingName(path); }

int CFileSearchQEL::GetChannelList(const char* path, std::vector<int>& channels) {
    return RecordingChannels(path, channels) ? 1 : 0;
}

int CFileSearchQEL::IsAlarmFile(const char* path) { return IsAlarmRecording(path) ? 1 : 0; }

int CFileSearchQEL::GetFileTime(const char* path, SYSTEMTIME* time) { return RecordingTime(path, time) ? 1 : 0; }

int CFileSearchQEL::GetFileType(const char* path, int* type) { return RecordingType(path, type) ? 1 : 0; }

int CFileSearchQEL::SearchFile(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback) {
    CLog::Write(CLog::GetInstance(), 2, "%s", "start SearchFile() fun..");
    std::vector<ZIDERO_FILE_RECORD> records;
    // The pattern takes only names with a dash and, somewhere after it, a dot. An empty folder
    // still returns 0, since the grouping's result is not passed on.
    ListFiles(folder, "*-*.*", records);
    GroupFilesByName(records, user, callback);
    return 0;
}

int CFileSearchQEL::SearchMatchFile(const char* path, void* user, ZIDERO_GROUP_CALLBACK callback) {
    const char* name = RecordingName(path);
    if (name == nullptr) return 1;
    std::vector<ZIDERO_FILE_RECORD> records;
    if (strlen(name) < 46) {
        // Every channel and alarm flag of the name's letter, date and time.
        const std::string file = RecordingFileName(path);
        // What remains of the path before the file name is the folder, with its separator still on
        // it.
        const std::string folder(path, strlen(path) - file.size());
        const size_t dot = file.rfind('.');
        const std::string extension = dot == std::string::npos ? ".*" : file.substr(dot, 8);
        // A ".264" file is searched as its first 17 characters followed by "*.264"; a name without
        // a dot matches any extension.
        ListFiles(folder.c_str(), (file.substr(0, 17) + "*" + extension).c_str(), records);
    } else if (strlen(path) < sizeof(ZIDERO_FILE_RECORD::path)) {
        // The strict comparison above leaves room for the NUL: in a 260-byte field the longest
        // path is 259 characters.
        ZIDERO_FILE_RECORD record{};
        memcpy(record.path, path, strlen(path) + 1);
        records.push_back(record);
    } else {
        CLog::Write(CLog::GetInstance(), 2, "path too long for its 260-byte field: %s", path);
    }
    // With a path too long for the field the list is still empty, so the result is 1 and there is
    // no callback.
    return GroupFilesByName(records, user, callback);
}

int CFileSearchQEL::SearchEvent(const char* folder, void* user, ZIDERO_EVENT_CALLBACK callback) {
    SearchRecorderLogs(folder, user, callback);
    return 0;
}
