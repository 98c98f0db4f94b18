#include "plugins/multi/multi_writer.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "plugins/multi/file_asf_write.h"
#include "plugins/avi_write/file_avi_write.h"
#include "plugins/multi/recording_name.h"

CFileWrite* CreateMultiWriter(const char* path) {
    if (path == nullptr) return nullptr;
    const char* file = RecordingFileName(path);
    const char* dot = strrchr(file != nullptr ? file : path, '.');
    if (dot == nullptr) return nullptr;
    const std::string extension(dot, strnlen(dot, 4));
    if (strcasecmp(extension.c_str(), ".264") == 0) return new CFileAsfWrite();
    if (strcasecmp(extension.c_str(), ".avi") == 0) {
        const char* name = RecordingName(path);
        return new CFileAviWrite(name != nullptr && name[0] == 'I' ? kAviroNormalType : kAviroRecorderType);
    }
    return nullptr;
}
