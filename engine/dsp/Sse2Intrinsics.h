#pragma once

// The SSE2 intrinsics the filters are written in, on every processor, through SIMD Everywhere:
// on x86-64 they are the compiler's own, unchanged; on 64-bit Arm the same names compile to NEON.
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/sse2.h>
