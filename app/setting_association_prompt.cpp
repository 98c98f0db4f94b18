/*
 * Decides whether start-up offers the association prompt: stored conditions are tested first, then
 * extensions until one is not ours; an empty list gives false.
 */
#include "app/setting.h"
#include "media_source/recording_families.h"

bool CSetting::CheckAssociationsAtStart() const {
    if (!GetCmdLineFolder().isEmpty() || !GetCmdLineFile().isEmpty() || GetAutoCheck() == 0)
        return false;
    for (std::string_view extension : ExtensionsListedIn(&RecordingFamily::offeredForAssociation)) {
        if (!IsFileAssociated(QString::fromLatin1(extension)))
            return true;
    }
    return false;
}
