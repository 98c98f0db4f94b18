// Appends log rows to the default database of $XDG_DATA_HOME one at a time
// and prints the number of rows committed so far after each, until killed.
#include <cstdio>

#include "app/oplog/sqlite_db.h"

int main() {
    CSqliteDB db;
    if (!db.OpenDefault()) return 1;
    for (long committed = 1;; ++committed) {
        if (!db.InsertLog(L"crash", 3, L"row " + std::to_wstring(committed))) return 2;
        std::printf("%ld\n", committed);
        std::fflush(stdout);
    }
}
