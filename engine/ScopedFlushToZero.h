#pragma once

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#elif defined(__aarch64__)
#include <cstdint>
#else
#error "ScopedFlushToZero knows the floating-point control register of x86-64 and 64-bit Arm only"
#endif

namespace kvn
{
// Flush-to-zero and denormals-are-zero for the scope, as juce::ScopedNoDenormals sets them, with
// the control register written (and restored) only when the thread had them off: a write of the
// register holds up the floating-point pipeline, which a host that runs its audio thread with
// them on need not pay on every block.
class ScopedFlushToZero
{
public:
    ScopedFlushToZero() noexcept : previous(readControl())
    {
        if (! alreadySet())
            writeControl(previous | flushBits);
    }

    ~ScopedFlushToZero()
    {
        if (! alreadySet())
            writeControl(previous);
    }

    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

private:
#if defined(__aarch64__)
    // FPCR's FZ bit (24) makes denormal inputs and results zero, single and double precision
    // alike: MXCSR's FTZ and DAZ in one.
    using Control = std::uint64_t;
    static constexpr Control flushBits = Control { 1 } << 24;

    static Control readControl() noexcept
    {
        Control value;
        asm volatile("mrs %0, fpcr" : "=r"(value));
        return value;
    }

    // The clobber keeps the compiler from moving memory accesses (and the arithmetic on them)
    // across the mode change.
    static void writeControl(Control value) noexcept { asm volatile("msr fpcr, %0" : : "r"(value) : "memory"); }
#else
    // MXCSR's FTZ (bit 15) and DAZ (bit 6).
    using Control = unsigned int;
    static constexpr Control flushBits = 0x8040;

    static Control readControl() noexcept { return _mm_getcsr(); }
    static void writeControl(Control value) noexcept { _mm_setcsr(value); }
#endif

    bool alreadySet() const noexcept { return (previous & flushBits) == flushBits; }

    const Control previous;
};
} // namespace kvn
