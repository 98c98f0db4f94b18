#include "app/setting.h"

bool CSetting::CheckAssociationsAtStart() const {
    if (!GetCmdLineFolder().isEmpty() || !GetCmdLineFile().isEmpty() || GetAutoCheck() == 0)
        return false;
    for (const char* extension : {".264", ".avi", ".h264", ".grec", ".mp4"}) {
        if (!IsFileAssociated(QString::fromLatin1(extension)))
            return true;
    }
    return false;
}
