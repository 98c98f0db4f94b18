/*
 * Copies days and event rows for flag 0; other fields keep their defaults.
 */
#include "workspace/open/open_result.h"

OpenResult OpenSeed(int flag, const OpenResult& current) {
    OpenResult seed;
    if (flag == 0) {
        seed.days = current.days;
        seed.eventRows = current.eventRows;
    }
    return seed;
}
