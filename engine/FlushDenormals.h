/*
 * Puts the floating-point unit into flush-to-zero mode for the lifetime of a scoped object and
 * restores the previous control word when it ends. It uses MXCSR on x86 and FPCR on AArch64, and
 * does nothing on other targets.
 */
#pragma once

// Flush-to-zero and denormals-are-zero for a scope: decaying tails would
// otherwise crawl through subnormal numbers at many times the normal cost.
#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>

struct ScopedFlushDenormals
{
    // The member initializer reads saved before the constructor body runs. The mode is therefore
    // ORed on top of the caller's word and that exact word is restored, so scopes can nest.
    unsigned saved = _mm_getcsr();
    ScopedFlushDenormals() { _mm_setcsr (saved | 0x8040u); }
    ~ScopedFlushDenormals() { _mm_setcsr (saved); }
    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;
};

#elif defined(__aarch64__)
#include <cstdint>

struct ScopedFlushDenormals
{
    std::uint64_t saved = read();
    ScopedFlushDenormals() { write (saved | (std::uint64_t (1) << 24)); }
    ~ScopedFlushDenormals() { write (saved); }
    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
    static std::uint64_t read() { std::uint64_t v; asm volatile ("mrs %0, fpcr" : "=r"(v)); return v; }
    static void write (std::uint64_t v) { asm volatile ("msr fpcr, %0" : : "r"(v)); }
};

#else
struct ScopedFlushDenormals {};
#endif
