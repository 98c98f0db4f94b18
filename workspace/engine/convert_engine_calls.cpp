/*
 * Builds the shared table on first use; a swapped entry stays swapped for later callers.
 */
#include "workspace/engine/convert_engine_calls.h"

ConvertEngineCalls& ConvertEngine() {
    static ConvertEngineCalls calls;
    return calls;
}
