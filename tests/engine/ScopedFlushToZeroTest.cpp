#include "engine/ScopedFlushToZero.h"
#include <gtest/gtest.h>

#include <limits>

namespace kvn
{
namespace
{
// What the thread's floating-point mode does with denormal numbers, seen through arithmetic the
// compiler cannot fold: a result below the smallest normal float, and a denormal operand whose
// product is a normal float.
struct DenormalHandling
{
    bool resultsFlushed;
    bool inputsFlushed;
};

DenormalHandling currentHandling()
{
    volatile float smallestNormal = std::numeric_limits<float>::min();
    volatile float denormal = std::numeric_limits<float>::denorm_min() * 4.0f;
    volatile float halved = smallestNormal * 0.5f;
    volatile float scaledUp = denormal * 0x1p24f;
    return { halved == 0.0f, scaledUp == 0.0f };
}

void expectHandling(bool flushed, const char* where)
{
    const auto handling = currentHandling();
    EXPECT_EQ(handling.resultsFlushed, flushed) << where;
    EXPECT_EQ(handling.inputsFlushed, flushed) << where;
}

TEST(ScopedFlushToZero, FlushesDenormalResultsAndInputsInItsScopeAndRestoresTheModeAfter)
{
    expectHandling(false, "before: the test thread keeps denormals");
    {
        const ScopedFlushToZero flushToZero;
        expectHandling(true, "inside the scope");
    }
    expectHandling(false, "after the scope");
}

TEST(ScopedFlushToZero, AGuardInsideAnotherLeavesTheOuterOnesModeOn)
{
    {
        const ScopedFlushToZero outer;
        {
            const ScopedFlushToZero inner;
            expectHandling(true, "inside both");
        }
        expectHandling(true, "after the inner scope, inside the outer");
    }
    expectHandling(false, "after both");
}
} // namespace
} // namespace kvn
