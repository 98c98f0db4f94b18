// A module for the loader tests: one exported function and one hidden one.
#include "platform/core/export.h"

extern "C" int HiddenSampleHelper() { return 41; }

CORVANE_EXTERN_C CORVANE_EXPORT int CorvaneSampleAnswer() { return HiddenSampleHelper() + 1; }
