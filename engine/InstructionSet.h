#pragma once

// The engine's hot loops come in two builds inside one portable binary: the
// x86-64 baseline (SSE2) and AVX2, picked at run time. Both give the same
// output bit for bit (no fused multiply-adds), so the choice only changes speed.
enum class InstructionSet { portable, avx2 };

inline InstructionSet bestInstructionSet()
{
#if defined(__x86_64__) && defined(__GNUC__)
    return __builtin_cpu_supports ("avx2") ? InstructionSet::avx2 : InstructionSet::portable;
#else
    return InstructionSet::portable;
#endif
}

// Marks the AVX2 build of a function; elsewhere it is the portable one again.
#if defined(__x86_64__) && defined(__GNUC__)
#define QUARNE_AVX2 [[gnu::target ("avx2")]]
#else
#define QUARNE_AVX2
#endif
