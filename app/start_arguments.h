// The recording the program was started with, as the application reads its
// arguments (argv[0] first).
#pragma once

#include <QString>
#include <QStringList>

// The first argument after the program that does not start with '-' and ends
// (in any letter case) in an extension a recording family opens at start;
// empty when there is none. A leading '/' starts a path, not a switch.
QString ParseStartArguments(const QStringList& arguments);
