/*
 * Gives a test driver the environment to start a program in and the means to poll it. PrivateHome
 * must run before the program starts; ReadLogs and Pause then alternate in a caller's wait loop.
 * Step and Fail share the name in g_driver, and Fail ends the driver with exit code 1.
 */
#include "tests/player_run/player_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace playerrun {

namespace {
const char* g_driver = "player_run";
}  // namespace

// Keeps the pointer, not a copy: the string must outlive every later Step and Fail.
void SetDriverName(const char* name) { g_driver = name; }

void Fail(const char* step, const QString& reason) {
    std::fprintf(stderr, "%s: %s: %s\n", g_driver, step, qPrintable(reason));
    std::exit(1);
}

void Step(const char* step) { std::fprintf(stderr, "%s: %s\n", g_driver, step); }

void Pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        // Keeps the loop from spinning when no events are pending; a wait can overrun `ms`
        // slightly.
        QThread::msleep(10);
    }
}

QProcessEnvironment PrivateHome(const QString& home) {
    // Wipes an earlier run's files, so anything the program should find there goes in after this
    // call.
    QDir(home).removeRecursively();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"config", "state", "cache", "data", "runtime"}) {
        if (!QDir().mkpath(home + "/" + folder))
            Fail("private home", "cannot make " + home + "/" + folder);
        QFile::setPermissions(home + "/" + folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_STATE_HOME", home + "/state");
    environment.insert("XDG_CACHE_HOME", home + "/cache");
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
    environment.insert("SDL_AUDIODRIVER", "dummy");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    return environment;
}

QString ReadLogs(const QString& folder) {
    QString text;
    // Files join in name order, not by time; a missing folder gives an empty text.
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
        QFile log(file.filePath());
        if (log.open(QIODevice::ReadOnly)) text += QString::fromUtf8(log.readAll());
    }
    return text;
}

}  // namespace playerrun
