// The command-line folder or file of CSetting.
#include <QFileInfo>

#include "app/setting.h"

// Write-protected cards often give read-only folders: any existing folder is
// the command-line folder, everything else (also a name that does not exist)
// the file.
void CSetting::TakeCommandLine(const QStringList& arguments) {
    if (arguments.size() < 2 || arguments[1].isEmpty()) return;
    const QString& taken = arguments[1];
    const bool isFolder = QFileInfo(taken).isDir();
    std::lock_guard hold(lock_);
    (isFolder ? cmdLineFolder_ : cmdLineFile_) = taken;
}
