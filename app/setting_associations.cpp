// File associations of CSetting, on the desktop association layer: the
// ProgID "Tarvik" + extension is the desktop entry <ProgID>.desktop.
#include <QFileInfo>

#include "app/setting.h"
#include "app/setting_keys.h"
#include "foundation/helpers/log.h"
#include "foundation/shell_helpers.h"
#include "platform/core/codec.h"
#include "platform/gui/desktop_associations.h"

namespace {

QString ProgId(const QString& extension) { return QStringLiteral("Tarvik") + extension; }

// What the registry layout called the icon text; the desktop entry takes an
// icon only from an image file, so this one is written nowhere.
QString IconText(const QString& programFile) { return programFile + QStringLiteral(",0"); }

std::string Utf8(const QString& text) { return text.toStdString(); }

// The full layout: our MIME types, the entry and the default program, with
// no notice to the desktop. True when every step succeeded.
bool RegisterFileTypeProgId(const QString& extension, const QString& programFile,
                            const QString& progId, const QString& iconText,
                            const QString& description) {
    const std::string id = Utf8(progId);
    const bool package = gui::WriteMimePackage();
    const bool entry = gui::WriteDesktopEntry(id, Utf8(programFile), Utf8(iconText),
                                              Utf8(description), Utf8(extension));
    return package && entry && gui::SetDefaultHandler(Utf8(extension), id);
}

}  // namespace

int CSetting::GetAutoCheck() const { return Cached(autoCheck_); }

void CSetting::SetAutoCheck(int value) {
    WriteCached(setting_key::kSystem, setting_key::kAutoCheck, &CSetting::autoCheck_, value);
}

bool CSetting::IsFileAssociated(const QString& extension) const {
    return IsFileTypeRegistered(extension.toStdWString(), ProgId(extension).toStdWString(),
                                programFile_.toStdWString());
}

void CSetting::SetFileAssociation(const QString& extension, bool on) {
    const QString progId = ProgId(extension);
    if (on) {
        RegisterFileAssociation(extension.toStdWString(), programFile_.toStdWString(),
                                progId.toStdWString(), IconText(programFile_).toStdWString(),
                                progId.toStdWString());
        if (!IsFileAssociated(extension))
            CLog::Write(CLog::GetInstance(), 2, "CSetting: association of %s not written",
                        Utf8(extension).c_str());
        return;
    }
    if (!IsFileAssociated(extension)) return;
    // Our MIME types stay: other programs may open them too.
    const std::string id = Utf8(progId);
    const bool noDefault = gui::RemoveDefaultHandler(Utf8(extension), id);
    if (!gui::RemoveDesktopEntry(id) || !noDefault)
        CLog::Write(CLog::GetInstance(), 2, "CSetting: association of %s not removed",
                    Utf8(extension).c_str());
}

// Written at every start, so that moving the program keeps .avi files
// opening with it. "TarvikPlayer.avi" is the ProgID of older versions.
void CSetting::RegisterAviAssociation() const {
    const QString extension = QStringLiteral(".avi");
    const QString progId = ProgId(extension);
    const bool written =
        RegisterFileTypeProgId(extension, programFile_, progId, IconText(programFile_), progId);
    if (!gui::RemoveDesktopEntry("TarvikPlayer.avi") || !written)
        CLog::Write(CLog::GetInstance(), 2, "CSetting: .avi association not fully written");
}
