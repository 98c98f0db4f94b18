// Marks the interface functions that a shared library or module exports; the
// rest of every deliverable is built with hidden visibility.
#pragma once

#define CORVANE_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
#define CORVANE_EXTERN_C extern "C"
#else
#define CORVANE_EXTERN_C
#endif
