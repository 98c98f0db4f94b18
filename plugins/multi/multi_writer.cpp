#include "plugins/multi/multi_writer.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "outside/zentho/include/output_names.h"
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
        // The kind of file follows the name it will carry, also while the
        // engine writes it under its temporary name.
        const std::string finalPath = FinalOutputPath(path);
        const char* name = RecordingName(finalPath.c_str());
        return new CFileAviWrite(name != nullptr && name[0] == 'I' ? kAviroNormalType : kAviroRecorderType);
    }
    return nullptr;
}
