#pragma once

// Which build of the engine's hot loops runs. One portable binary holds all
// three; they give the same output bit for bit (no fused multiply-adds), so
// the choice only changes speed:
// - plain: the straightforward per-sample loops, kept as the reference;
// - sse2: the vectorised loops for the x86-64 baseline;
// - avx2: the same loops built for AVX2, picked where the machine has it.
enum class CodePath { plain, sse2, avx2 };

inline CodePath bestCodePath()
{
#if defined(__x86_64__) && defined(__GNUC__)
    return __builtin_cpu_supports ("avx2") ? CodePath::avx2 : CodePath::sse2;
#else
    return CodePath::sse2;
#endif
}

// Marks the AVX2 build of a function; elsewhere it is the portable one again.
#if defined(__x86_64__) && defined(__GNUC__)
#define QUARNE_AVX2 [[gnu::target ("avx2")]]
#else
#define QUARNE_AVX2
#endif
