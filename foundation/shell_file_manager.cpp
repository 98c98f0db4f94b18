// The file-manager calls of shell_helpers.h.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "foundation/shell_helpers.h"

namespace {

// Holds the one handler shared by the calls below; empty means the desktop is asked. Being local
// to the function, it is built on first use, whatever the order in which other static objects
// start.
FileManagerHandler& InstalledHandler() {
    static FileManagerHandler handler;
    return handler;
}

void ShowWithDesktop(const std::wstring& path, bool reveal) {
    const QString target = QString::fromStdWString(path);
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Only a file manager that owns the bus name at this moment counts; otherwise the URL way
    // below is taken.
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service)) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                           service, reveal ? QStringLiteral("ShowItems")
                                                                           : QStringLiteral("ShowFolders"));
        call << QStringList{QUrl::fromLocalFile(target).toString()} << QString();
        // send() queues the message and waits for no reply, so an error answered by the file
        // manager does not lead to the fallback.
        if (bus.send(call)) return;
    }
    // A URL cannot select a file, so revealing "/a/b.avi" opens "/a" instead.
    QDesktopServices::openUrl(QUrl::fromLocalFile(reveal ? QFileInfo(target).absolutePath() : target));
}

}  // namespace

FileManagerHandler SetFileManagerHandler(FileManagerHandler handler) {
    // The moved-from handler is left in an unspecified state, so it must be assigned anew before
    // anything tests it.
    FileManagerHandler previous = std::move(InstalledHandler());
    InstalledHandler() = std::move(handler);
    return previous;
}

void OpenFolderInFileManager(const std::wstring& folder) {
    if (InstalledHandler())
        InstalledHandler()(folder, false);
    else
        ShowWithDesktop(folder, false);
}

void RevealFileInFileManager(const std::wstring& file) {
    if (InstalledHandler())
        InstalledHandler()(file, true);
    else
        ShowWithDesktop(file, true);
}
