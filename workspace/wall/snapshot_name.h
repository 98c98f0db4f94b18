// The file name a snapshot proposes: the local time and the cell, counted
// from 1, so that snapshots of one moment sort together.
#pragma once

#include <QString>

#include "platform/core/win_types.h"

namespace wall {

// "yyyy-mm-dd hh-mm-ss_<cell + 1>.jpg".
QString SnapshotFileName(const SYSTEMTIME& localTime, int cell);

}  // namespace wall
