#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kvn
{

/** Counts the heap calls a plug-in makes on the audio thread, as a real-time host forbids them.

    The host defines the global operator new and operator delete in all their forms and the malloc
    family itself; a bundle it loads binds to them as to any symbol the host program defines. They
    hand every request to the C library's allocator. A call is counted only on a thread inside a
    Counting scope (the host arms one around each process call), and only when the code of the
    watched objects, the bundle's, is on the stack: the host's own hosting code that runs inside the
    same call does its work in the host, not in the plug-in, and is counted apart. Freeing a null
    pointer touches no heap and is not counted. */
class HeapCallCounter
{
public:
    enum class Kind
    {
        newCall,    // operator new and new[], in every form
        deleteCall, // operator delete and delete[], in every form
        allocation, // malloc, calloc, realloc, reallocarray, aligned_alloc, posix_memalign, memalign, valloc, pvalloc
        freeCall    // free
    };

    static constexpr int numKinds = 4;

    struct Counts
    {
        std::array<std::uint64_t, numKinds> watched {}; // calls with the watched code on the stack
        std::uint64_t hostOnly = 0;                     // calls inside the scope without it

        std::uint64_t total() const noexcept;
        std::uint64_t of (Kind kind) const noexcept { return watched[(size_t) kind]; }
        Counts& operator+= (const Counts& other) noexcept;
    };

    /** Watches the code of every loaded object whose file lies in this folder (a bundle's). Throws
        HostError when no such object is loaded or when the process does not use the host's heap
        functions, so that a count of 0 can never come from calls the counter does not see. */
    static void watchObjectsIn (const juce::File& folder);

    /** Makes one call of every form from the host's own code and checks that each is counted, and
        that a call outside a scope is not; the watched objects stay the same. Throws HostError when
        a form goes uncounted. Returns the number of forms checked. */
    static int checkEveryFormIsCounted();

    /** Arms the counter on this thread for its lifetime. Scopes do not nest. */
    class Counting
    {
    public:
        Counting() noexcept;
        ~Counting();

        Counting (const Counting&) = delete;
        Counting& operator= (const Counting&) = delete;
    };

    /** The calls counted since the last time, on any thread; the count starts again at 0. */
    static Counts takeCounts() noexcept;

    /** Where the hooks record a call (they are global functions of the host program). */
    static void record (Kind kind) noexcept;

private:
    struct CodeRange
    {
        std::uintptr_t begin = 0, end = 0;
    };

    static void watchRanges (const std::vector<CodeRange>& ranges);
    static std::vector<CodeRange> rangesOf (const std::function<bool (const char* objectPath)>& isWatched);
    static bool watchedCodeIsOnTheStack() noexcept;
    static void checkTheProcessUsesTheHooks();
};

} // namespace kvn
