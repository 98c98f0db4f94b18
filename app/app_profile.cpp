/*
 * Passes profile reads and writes to the core engine, converting between Qt and standard strings.
 * The file path is worked out afresh for each call, so no state is kept here.
 */
#include "app/app_profile.h"

#include <QFileInfo>

#include "app/x_module_info.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"

// Only the last suffix is dropped: "/opt/player.v2.bin" gives "player.v2.ini". Nothing is put
// between folder and name, so ConfigDir() has to end in a separator.
QString AppProfilePath() {
    const QString program = QString::fromStdString(xModuleInfo::Instance().GetFilePathA());
    return QString::fromStdString(core::ConfigDir()) + QFileInfo(program).completeBaseName() +
           QStringLiteral(".ini");
}

QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) {
    const auto value =
        core::ReadProfileString(AppProfilePath().toStdString(), section.toStdWString(), entry.toStdWString());
    return value ? QString::fromStdWString(*value) : defaultValue;
}

bool WriteProfileString(const QString& section, const QString& entry, const QString* value) {
    // Null and empty differ: an empty QString still passes a pointer to an empty text, while null
    // passes nullptr and so deletes.
    const std::wstring text = value ? value->toStdWString() : std::wstring();
    return core::WriteProfileString(AppProfilePath().toStdString(), section.toStdWString(), entry.toStdWString(),
                                    value ? &text : nullptr);
}
