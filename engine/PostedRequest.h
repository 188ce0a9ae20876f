#pragma once

#include <atomic>

namespace kvn
{
// Takes a request another thread posted by raising `flag`: true once for each raising, with what
// that thread wrote before it visible. The flag is read before it is exchanged, because the
// exchange is a locked instruction, which the audio thread would otherwise pay on every block for
// flags that are hardly ever raised.
inline bool takeRequest(std::atomic<bool>& flag)
{
    return flag.load(std::memory_order_relaxed) && flag.exchange(false, std::memory_order_acquire);
}
} // namespace kvn
