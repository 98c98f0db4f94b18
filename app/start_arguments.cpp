/*
 * Picks the recording to open from the command line: arguments are scanned in order, switches are
 * skipped and the first name with a start extension wins, without checking that the file exists.
 */
#include "app/start_arguments.h"

#include "media_source/recording_families.h"

namespace {

bool IsStartFile(const QString& argument) {
    for (const RecordingFamily& family : kRecordingFamilies)
        if (family.startFile &&
            argument.endsWith(QLatin1StringView(family.extension.data(), family.extension.size()),
                              Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace

QString ParseStartArguments(const QStringList& arguments) {
    // Index 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith(u'-')) continue;
        if (IsStartFile(argument)) return argument;
    }
    return {};
}
