// Marks a pixel loop to be compiled for AVX2 and for any x86-64 alike, with
// the copy chosen when the library loads (an IFUNC resolver). Fuzz builds
// keep the plain copy: a resolver runs before the sanitizers' runtime is set
// up and brings the loader down unless every symbol is bound at start.
#pragma once

#if defined(CORVANE_NO_IFUNC)
#define IMVEX_AVX2_CLONES
#else
#define IMVEX_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif
