/*
 * Fills a key into an HTML template and stores the page through a temporary file, so a reader
 * finds either the old page or the complete new one. The target folder is made before the write,
 * since the temporary file is created beside the page.
 */
#include "views/map_page.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "foundation/code_page.h"
#include "foundation/helpers/log.h"
#include "foundation/xlib/path_functions.h"
#include "foundation/xlib/string_functions.h"
#include "platform/core/atomic_file.h"
#include "platform/core/folders.h"

namespace {

std::string AnsiKey(const QString& key) {
    char* narrow = nullptr;
    if (WideToAnsiAlloc(key.toStdWString().c_str(), &narrow) == 0) return {};
    const std::unique_ptr<char[]> owned(narrow);
    // The returned string is built from the buffer before `owned` frees it.
    return narrow;
}

// Writes `bytes` to a 0600 temporary file beside `path` and renames it over.
bool WritePrivately(const std::string& path, const std::string& bytes) {
    std::string temporary;
    const int fd = core::CreateTemporaryBeside(path, temporary);
    if (fd < 0) return false;
    // The mode is set while the file is still empty, so the key is not written under wider
    // permissions.
    bool written = fchmod(fd, 0600) == 0;
    for (size_t done = 0; written && done < bytes.size();) {
        // write may take only part of the data: if 4096 of 10000 bytes go out, the next round
        // sends 5904 from offset 4096.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) written = false;
        else done += static_cast<size_t>(n);
    }
    // Syncing before the rename keeps the final name from pointing at data that has not reached
    // the disk.
    written = written && fsync(fd) == 0;
    // close stands first in the expression so the descriptor is released even after a failed
    // write.
    written = close(fd) == 0 && written;
    if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
}

}  // namespace

MapPageFiles MapPageFilesFor(const QString& languageFileName) {
    const std::string name = languageFileName == QLatin1String("chinese") ? "map_cn.html" : "map.html";
    return {"Map/web/" + name + ".template", core::CacheDir() + "Map/web/" + name};
}

bool WriteMapPage(const QString& languageFileName, const QString& key) {
    const MapPageFiles files = MapPageFilesFor(languageFileName);
    std::string page = ReadTextFileA(files.templatePath);
    ReplaceAllA(page, "[MAP_KEY]", AnsiKey(key));
    const std::string folder = files.pagePath.substr(0, files.pagePath.rfind('/') + 1);
    if (core::MakeFolders(folder, 0700) && WritePrivately(files.pagePath, page)) return true;
    CLog::Write(CLog::GetInstance(), 2, "map page %s not written", files.pagePath.c_str());
    return false;
}
