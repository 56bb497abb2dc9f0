// Marks a loop-heavy function to be compiled twice, for AVX2 and for the
// baseline instruction set, the loader picking the one the processor runs.
// Both copies do the same operations in the same order (no fused
// multiply-add anywhere), so they give the same bits.  Elsewhere than
// x86-64 the function is compiled once.
#pragma once

#if defined(__x86_64__)
#define QUELMAR_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUELMAR_VECTOR_CLONES
#endif
