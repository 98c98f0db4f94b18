#include "app/start_arguments.h"

#include <array>

QString ParseStartArguments(const QStringList& arguments) {
    static const std::array<QString, 5> kRecordingEnds{
        QStringLiteral(".264"), QStringLiteral(".avi"), QStringLiteral(".krv"),
        QStringLiteral(".h264"), QStringLiteral(".grec")};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith(u'-')) continue;
        for (const QString& end : kRecordingEnds)
            if (argument.endsWith(end, Qt::CaseInsensitive)) return argument;
    }
    return {};
}
