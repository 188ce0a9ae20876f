#pragma once

#include <xmmintrin.h>

namespace kvn
{
// Flush-to-zero and denormals-are-zero for the scope, as juce::ScopedNoDenormals sets them, with
// the control register written (and restored) only when the thread had them off: a write of the
// register holds up the floating-point pipeline, which a host that runs its audio thread with
// them on need not pay on every block.
class ScopedFlushToZero
{
public:
    ScopedFlushToZero() noexcept : previous(_mm_getcsr())
    {
        if (! alreadySet())
            _mm_setcsr(previous | flushBits);
    }

    ~ScopedFlushToZero()
    {
        if (! alreadySet())
            _mm_setcsr(previous);
    }

    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

private:
    bool alreadySet() const noexcept { return (previous & flushBits) == flushBits; }

    static constexpr unsigned int flushBits = 0x8040;
    const unsigned int previous;
};
} // namespace kvn
