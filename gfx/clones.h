#pragma once

// The hottest raster loops are built twice, for AVX2 and for any x86-64, and the program takes
// the one the processor runs when it loads: one binary that uses the wider vectors where they
// exist. The choice at load time rests on ELF's indirect functions, so a Windows build has one.
#if defined(__x86_64__) && defined(__ELF__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define VARO_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef VARO_AVX2_CLONES
#define VARO_AVX2_CLONES
#endif
