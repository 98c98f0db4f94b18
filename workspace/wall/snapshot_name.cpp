#include "workspace/wall/snapshot_name.h"

namespace wall {

QString SnapshotFileName(const SYSTEMTIME& localTime, int cell) {
    return QString::asprintf("%04d-%02d-%02d %02d-%02d-%02d_%d.jpg", localTime.wYear, localTime.wMonth,
                             localTime.wDay, localTime.wHour, localTime.wMinute, localTime.wSecond, cell + 1);
}

}  // namespace wall
