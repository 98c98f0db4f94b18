// The first step of opening one file by name: the engine must recognise the
// name before anything is cleared or started; otherwise the user is told so.
// GUI thread.
#pragma once

#include <QString>

// False for an empty path (silently) and for a name the engine does not
// recognise or a path too long for its field (text 10501 in an OK box).
bool AcceptRecordFileName(const QString& path);
