/*
 * Replaces the process's malloc family and operator new and delete with versions that first record
 * the call, then hand it to the C library's own allocator. Recording works only on a thread that
 * has a Counting scope open. It walks that thread's stack and adds the call either to the watched
 * counts, if a return address lies in a watched code range, or to the host-only count. The ranges
 * and counters are shared by the whole process, so the ranges are set first, from objects already
 * loaded, then scopes are opened, and takeCounts reads and clears the totals afterwards. Two
 * checks throw HostError, one if a name resolves to some other definition, the other if a form is
 * not counted exactly once.
 */
#include "HeapCallCounter.h"

#include "HostError.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <unwind.h>

// The C library's allocator under its own names: what the host's heap functions hand every request
// to, so that a call is counted once and reaches the heap the rest of the process uses.
extern "C"
{
void* __libc_malloc (size_t size);
void* __libc_calloc (size_t count, size_t size);
void* __libc_realloc (void* memory, size_t size);
void* __libc_memalign (size_t alignment, size_t size);
void* __libc_valloc (size_t size);
void* __libc_pvalloc (size_t size);
void __libc_free (void* memory);
}

namespace kvn
{
namespace
{
using Kind = HeapCallCounter::Kind;

// Plain words the hooks read: set up on one thread before any Counting scope starts, never while
// one runs.
constexpr int maxRanges = 16;
// Entry i of both arrays makes one half-open range of run-time addresses, begin included and end
// not. Entries at or past numRanges are stale and must not be read.
std::uintptr_t rangeBegins[maxRanges];
std::uintptr_t rangeEnds[maxRanges];
// Stored with release after the entries are written and loaded with acquire by the stack walk, so
// a thread that sees the count also sees the entries it covers.
std::atomic<int> numRanges { 0 };

// Indexed by the numeric value of Kind, so those values must stay within 0 and numKinds - 1.
// Nothing else is ordered by these counters, which is why relaxed increments are enough.
std::atomic<std::uint64_t> watchedCalls[HeapCallCounter::numKinds];
std::atomic<std::uint64_t> hostOnlyCalls { 0 };

// One flag for each thread: a scope opened on the audio thread leaves heap calls of other threads
// uncounted. Its initial value is a constant, so malloc can read it at any moment, even before
// main.
thread_local bool armed = false;
// While the stack is walked, calls the unwinder might make are its own, not the plug-in's.
thread_local bool walking = false;

// Carried through the unwinder's void pointer, since its callback is a plain function and cannot
// capture.
struct StackSearch
{
    bool found = false;
    int frames = 0;
};

// The unwinder calls this for one frame after another, from the innermost outwards, for as long as
// it returns _URC_NO_REASON. Another value ends the walk, so the first frame in a watched range
// settles the answer.
_Unwind_Reason_Code inspectFrame (_Unwind_Context* context, void* argument)
{
    auto& search = *static_cast<StackSearch*> (argument);
    // A return address lies just past its call, which may be the last instruction of a function.
    const auto address = (std::uintptr_t) _Unwind_GetIP (context) - 1;
    // If a range ends at 0x2000 and its last instruction is a call, the return address is 0x2000,
    // which the half-open test would refuse; less one it is 0x1fff and matches.
    const int count = numRanges.load (std::memory_order_acquire);

    for (int i = 0; i < count; ++i)
        if (address >= rangeBegins[i] && address < rangeEnds[i])
        {
            search.found = true;
            return _URC_END_OF_STACK;
        }

    // Bounds the cost of a very deep stack. The 512th frame is still compared with the ranges
    // before the walk stops; watched code further out than that is not found, and the call goes to
    // the host-only count.
    constexpr int maxFrames = 512;
    return ++search.frames < maxFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
}

// A value the compiler must assume is used, so that a call whose result is otherwise dropped is
// made all the same.
template <typename Pointer>
Pointer escape (Pointer pointer)
{
    // Emits no instruction. Compilers may remove an allocation together with its release when
    // nothing else uses the block, and the check of the hooks would then have no call to count.
    asm volatile ("" : : "g"(pointer) : "memory");
    return pointer;
}

// Takes memory as operator new must: asks the new handler for room until there is some, or throws.
template <typename Allocate>
void* retryOrThrow (Allocate&& allocate)
{
    // Ends in one of three ways: memory was found, no handler is installed, or the handler itself
    // throws.
    for (;;)
    {
        if (void* memory = allocate())
            return memory;

        // Read again on each round, because a handler may install another one, or none, before it
        // returns.
        const auto handler = std::get_new_handler();

        if (handler == nullptr)
            throw std::bad_alloc();

        handler();
    }
}

// Goes straight to the C library and not through malloc above it in the call chain; otherwise one
// new would be recorded as a newCall and an allocation as well.
void* allocateOrThrow (std::size_t size)
{
    // A new of zero bytes must still return a pointer that is not null. An allocator may answer a
    // request for zero bytes with null, which the loop would take for a lack of memory, so one
    // byte is asked for.
    return retryOrThrow ([size] { return __libc_malloc (size == 0 ? 1 : size); });
}

// The block comes from the same heap as an unaligned one, so release can give it back without
// being told its alignment.
void* allocateOrThrow (std::size_t size, std::align_val_t alignment)
{
    return retryOrThrow ([=] { return __libc_memalign ((size_t) alignment, size == 0 ? 1 : size); });
}

// The shared end of free and the operator delete forms. Giving back null does no heap work and is
// not recorded, though it is still passed on, which is harmless by the rules of free.
void release (Kind kind, void* memory) noexcept
{
    if (memory != nullptr)
        HeapCallCounter::record (kind);

    __libc_free (memory);
}
} // namespace

// Adds up the watched kinds only; hostOnly is left out, so a total of zero means that no call came
// from watched code.
std::uint64_t HeapCallCounter::Counts::total() const noexcept
{
    std::uint64_t sum = 0;

    for (const auto count : watched)
        sum += count;

    return sum;
}

HeapCallCounter::Counts& HeapCallCounter::Counts::operator+= (const Counts& other) noexcept
{
    for (size_t kind = 0; kind < watched.size(); ++kind)
        watched[kind] += other.watched[kind];

    hostOnly += other.hostOnly;
    return *this;
}

// Arms the thread that constructs it, so it must be destroyed on the same thread. The flag keeps
// no depth: scopes must not be nested, as the end of the inner one would also end the counting of
// the outer one.
HeapCallCounter::Counting::Counting() noexcept
{
    armed = true;
}

HeapCallCounter::Counting::~Counting()
{
    armed = false;
}

// Runs inside malloc and free themselves, so it must not depend on the heap. Outside a scope it
// costs two flag reads at most.
void HeapCallCounter::record (Kind kind) noexcept
{
    if (! armed || walking)
        return;

    // If the unwinder allocates, that call comes back into record and leaves at the test above.
    // Without the flag it would start another walk, which could allocate again without end.
    walking = true;
    const bool watched = watchedCodeIsOnTheStack();
    walking = false;

    if (watched)
        watchedCalls[(size_t) kind].fetch_add (1, std::memory_order_relaxed);
    else
        hostOnlyCalls.fetch_add (1, std::memory_order_relaxed);
}

// Looks at the whole stack, not just the direct caller: when a plug-in calls a library function
// that allocates, the plug-in's frame is further out and the call still counts as watched. With no
// ranges set the answer is false.
bool HeapCallCounter::watchedCodeIsOnTheStack() noexcept
{
    StackSearch search;
    _Unwind_Backtrace (inspectFrame, &search);
    return search.found;
}

// Each counter is swapped with zero in one step, so an increment is neither lost nor reported
// twice. The counters are taken one after another, so for totals that belong together no other
// thread should be counting meanwhile.
HeapCallCounter::Counts HeapCallCounter::takeCounts() noexcept
{
    Counts counts;

    for (int kind = 0; kind < numKinds; ++kind)
        counts.watched[(size_t) kind] = watchedCalls[kind].exchange (0, std::memory_order_relaxed);

    counts.hostOnly = hostOnlyCalls.exchange (0, std::memory_order_relaxed);
    return counts;
}

// Returns one range for each executable segment of each loaded object that isWatched accepts. An
// object loaded later is not covered, so the list has to be made after loading.
std::vector<HeapCallCounter::CodeRange> HeapCallCounter::rangesOf (
    const std::function<bool (const char* objectPath)>& isWatched)
{
    // Bundles the predicate and the growing list, because the lambda passed to dl_iterate_phdr
    // must convert to a C function pointer and can capture nothing.
    struct Search
    {
        const std::function<bool (const char*)>& isWatched;
        std::vector<CodeRange> ranges;
    } search { isWatched, {} };

    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* argument) {
            auto& s = *static_cast<Search*> (argument);

            // Zero tells dl_iterate_phdr to go on with the next object; another value would end
            // the iteration early.
            if (! s.isWatched (info->dlpi_name))
                return 0;

            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];

                // Return addresses lie in executable memory, so data segments would only use up
                // places in the small range table.
                if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
                {
                    // A segment's p_vaddr is relative to where the object was loaded. With a load
                    // address of 0x7f0000000000, p_vaddr 0x1000 and p_memsz 0x500, the range is
                    // 0x7f0000001000 up to but not including 0x7f0000001500.
                    const auto begin = (std::uintptr_t) (info->dlpi_addr + segment.p_vaddr);
                    s.ranges.push_back ({ begin, begin + (std::uintptr_t) segment.p_memsz });
                }
            }

            return 0;
        },
        &search);

    return search.ranges;
}

// Replaces the previous set as a whole. Too many ranges throw before anything is changed, so the
// old set stays in force; an empty list means that nothing is watched.
void HeapCallCounter::watchRanges (const std::vector<CodeRange>& ranges)
{
    if (ranges.size() > (size_t) maxRanges)
        throw HostError ("the watched code lies in more than " + std::to_string (maxRanges) + " pieces");

    // A walk that starts during the copying finds no ranges instead of a mix of old and new ones.
    // One that has already read the old count is not held back, hence the rule that no scope may
    // be running.
    numRanges.store (0, std::memory_order_release);

    for (size_t i = 0; i < ranges.size(); ++i)
    {
        rangeBegins[i] = ranges[i].begin;
        rangeEnds[i] = ranges[i].end;
    }

    numRanges.store ((int) ranges.size(), std::memory_order_release);
}

void HeapCallCounter::checkTheProcessUsesTheHooks()
{
    // The plug-in binds to the first definition of each name in the process's global scope, as
    // the C library looks names up; that must be the host's own, or its calls would bypass it.
    using NothrowNew = void* (*) (std::size_t, const std::nothrow_t&) noexcept;
    using AlignedNew = void* (*) (std::size_t, std::align_val_t);
    using AlignedNothrowNew = void* (*) (std::size_t, std::align_val_t, const std::nothrow_t&) noexcept;
    using NothrowDelete = void (*) (void*, const std::nothrow_t&) noexcept;
    using SizedDelete = void (*) (void*, std::size_t) noexcept;
    using AlignedDelete = void (*) (void*, std::align_val_t) noexcept;
    using SizedAlignedDelete = void (*) (void*, std::size_t, std::align_val_t) noexcept;
    using AlignedNothrowDelete = void (*) (void*, std::align_val_t, const std::nothrow_t&) noexcept;
    // The casts choose one overload each, so that its address can be compared. A heap function
    // added to the host needs an entry here and in the pairs of checkEveryFormIsCounted.
    const std::pair<const char*, void*> hooks[] = {
        { "malloc", (void*) &malloc },
        { "calloc", (void*) &calloc },
        { "realloc", (void*) &realloc },
        { "reallocarray", (void*) &reallocarray },
        { "free", (void*) &free },
        { "aligned_alloc", (void*) &aligned_alloc },
        { "posix_memalign", (void*) &posix_memalign },
        { "memalign", (void*) &memalign },
        { "valloc", (void*) &valloc },
        { "pvalloc", (void*) &pvalloc },
        { "_Znwm", (void*) static_cast<void* (*) (std::size_t)> (&::operator new) },
        { "_Znam", (void*) static_cast<void* (*) (std::size_t)> (&::operator new[]) },
        { "_ZnwmRKSt9nothrow_t", (void*) static_cast<NothrowNew> (&::operator new) },
        { "_ZnamRKSt9nothrow_t", (void*) static_cast<NothrowNew> (&::operator new[]) },
        { "_ZnwmSt11align_val_t", (void*) static_cast<AlignedNew> (&::operator new) },
        { "_ZnamSt11align_val_t", (void*) static_cast<AlignedNew> (&::operator new[]) },
        { "_ZnwmSt11align_val_tRKSt9nothrow_t", (void*) static_cast<AlignedNothrowNew> (&::operator new) },
        { "_ZnamSt11align_val_tRKSt9nothrow_t", (void*) static_cast<AlignedNothrowNew> (&::operator new[]) },
        { "_ZdlPv", (void*) static_cast<void (*) (void*) noexcept> (&::operator delete) },
        { "_ZdaPv", (void*) static_cast<void (*) (void*) noexcept> (&::operator delete[]) },
        { "_ZdlPvRKSt9nothrow_t", (void*) static_cast<NothrowDelete> (&::operator delete) },
        { "_ZdaPvRKSt9nothrow_t", (void*) static_cast<NothrowDelete> (&::operator delete[]) },
        { "_ZdlPvm", (void*) static_cast<SizedDelete> (&::operator delete) },
        { "_ZdaPvm", (void*) static_cast<SizedDelete> (&::operator delete[]) },
        { "_ZdlPvSt11align_val_t", (void*) static_cast<AlignedDelete> (&::operator delete) },
        { "_ZdaPvSt11align_val_t", (void*) static_cast<AlignedDelete> (&::operator delete[]) },
        { "_ZdlPvmSt11align_val_t", (void*) static_cast<SizedAlignedDelete> (&::operator delete) },
        { "_ZdaPvmSt11align_val_t", (void*) static_cast<SizedAlignedDelete> (&::operator delete[]) },
        { "_ZdlPvSt11align_val_tRKSt9nothrow_t", (void*) static_cast<AlignedNothrowDelete> (&::operator delete) },
        { "_ZdaPvSt11align_val_tRKSt9nothrow_t", (void*) static_cast<AlignedNothrowDelete> (&::operator delete[]) },
    };

    // A name that cannot be found gives null, which differs from the hook too and throws in the
    // same way.
    for (const auto& [name, hook] : hooks)
        if (dlsym (RTLD_DEFAULT, name) != hook)
            throw HostError (std::string ("the process does not use the host's ") + name
                             + ": the heap calls of a plug-in could not be counted");
}

// Call this once the plug-in is loaded and before a Counting scope starts. The hooks are checked
// first, because ranges are of no use if the plug-in's calls bypass them.
void HeapCallCounter::watchObjectsIn (const juce::File& folder)
{
    checkTheProcessUsesTheHooks();

    // Paths as the loader was given them may differ from the folder's by links and dots.
    const auto canonical = [] (const char* path) {
        // With an error code the call reports failure without throwing. An object path that cannot
        // be resolved comes back empty, matches no folder and is passed over.
        std::error_code ignored;
        return std::filesystem::weakly_canonical (path, ignored).string();
    };
    // The closing slash keeps neighbours apart: a root of /p/Synth/ accepts /p/Synth/a.so but not
    // /p/Synth2/a.so.
    const auto root = canonical (folder.getFullPathName().toRawUTF8()) + "/";
    const auto ranges = rangesOf ([&] (const char* path) {
        return path != nullptr && *path != 0 && canonical (path).rfind (root, 0) == 0;
    });

    // With no ranges each call would land in the host-only count, and the plug-in would seem to
    // make no heap calls at all.
    if (ranges.empty())
        throw HostError (("no code of '" + folder.getFullPathName() + "' is loaded").toStdString());

    watchRanges (ranges);
    // The unwinder finds its tables for the first time here, not inside a counted call.
    watchedCodeIsOnTheStack();
}

// Makes one call of each form inside its own scope and gathers the names that were not counted
// exactly once, so that one message reports them all. It clears the shared counters and swaps the
// ranges for a while, so nothing else may be counting when it runs.
int HeapCallCounter::checkEveryFormIsCounted()
{
    // Each form that takes memory, with a form that gives it back.
    struct Pair
    {
        const char* taker;
        Kind takerKind;
        std::function<void*()> take;
        const char* giver;
        Kind giverKind;
        std::function<void (void*)> give;
    };

    constexpr auto newCall = Kind::newCall, deleteCall = Kind::deleteCall;
    constexpr auto allocation = Kind::allocation, freeCall = Kind::freeCall;
    constexpr std::size_t size = 16;
    constexpr auto alignment = std::align_val_t { 64 };
    const auto& nothrow = std::nothrow;
    const auto freeBlock = [] (void* block) { free (escape (block)); };

    // Built before a scope opens, so heap use by the std::function objects is not counted. Plain
    // new appears twice because two forms of delete can take back its block; the same holds for
    // new[] and the aligned forms.
    const Pair pairs[] = {
        { "new", newCall, [] { return ::operator new (size); },
          "delete", deleteCall, [] (void* p) { ::operator delete (escape (p)); } },
        { "new", newCall, [] { return ::operator new (size); },
          "sized delete", deleteCall, [] (void* p) { ::operator delete (escape (p), size); } },
        { "new[]", newCall, [] { return ::operator new[] (size); },
          "delete[]", deleteCall, [] (void* p) { ::operator delete[] (escape (p)); } },
        { "new[]", newCall, [] { return ::operator new[] (size); },
          "sized delete[]", deleteCall, [] (void* p) { ::operator delete[] (escape (p), size); } },
        { "nothrow new", newCall, [&] { return ::operator new (size, nothrow); },
          "nothrow delete", deleteCall, [&] (void* p) { ::operator delete (escape (p), nothrow); } },
        { "nothrow new[]", newCall, [&] { return ::operator new[] (size, nothrow); },
          "nothrow delete[]", deleteCall, [&] (void* p) { ::operator delete[] (escape (p), nothrow); } },
        { "aligned new", newCall, [] { return ::operator new (size, alignment); },
          "aligned delete", deleteCall, [] (void* p) { ::operator delete (escape (p), alignment); } },
        { "aligned new", newCall, [] { return ::operator new (size, alignment); },
          "sized aligned delete", deleteCall, [] (void* p) { ::operator delete (escape (p), size, alignment); } },
        { "aligned new[]", newCall, [] { return ::operator new[] (size, alignment); },
          "aligned delete[]", deleteCall, [] (void* p) { ::operator delete[] (escape (p), alignment); } },
        { "aligned new[]", newCall, [] { return ::operator new[] (size, alignment); },
          "sized aligned delete[]", deleteCall, [] (void* p) { ::operator delete[] (escape (p), size, alignment); } },
        { "aligned nothrow new", newCall, [&] { return ::operator new (size, alignment, nothrow); },
          "aligned nothrow delete", deleteCall, [&] (void* p) { ::operator delete (escape (p), alignment, nothrow); } },
        { "aligned nothrow new[]", newCall, [&] { return ::operator new[] (size, alignment, nothrow); },
          "aligned nothrow delete[]", deleteCall, [&] (void* p) { ::operator delete[] (escape (p), alignment, nothrow); } },
        { "malloc", allocation, [] { return malloc (size); }, "free", freeCall, freeBlock },
        { "calloc", allocation, [] { return calloc (4, size); }, "free", freeCall, freeBlock },
        { "realloc", allocation, [] { return realloc (nullptr, size); }, "free", freeCall, freeBlock },
        { "reallocarray", allocation, [] { return reallocarray (nullptr, 4, size); }, "free", freeCall, freeBlock },
        { "aligned_alloc", allocation, [] { return aligned_alloc (64, 64); }, "free", freeCall, freeBlock },
        { "posix_memalign", allocation, [] {
              void* block = nullptr;
              return escape (posix_memalign (&block, 64, size)) == 0 ? block : nullptr;
          },
          "free", freeCall, freeBlock },
        { "memalign", allocation, [] { return memalign (64, size); }, "free", freeCall, freeBlock },
        { "valloc", allocation, [] { return valloc (size); }, "free", freeCall, freeBlock },
        { "pvalloc", allocation, [] { return pvalloc (size); }, "free", freeCall, freeBlock },
    };

    // watchRanges overwrites the table, so the ranges in force are copied out first and put back
    // at the end.
    const int savedCount = numRanges.load();
    std::vector<CodeRange> saved;

    for (int i = 0; i < savedCount; ++i)
        saved.push_back ({ rangeBegins[i], rangeEnds[i] });

    // The host's own program stands in for a plug-in: each of its calls has its code on the stack.
    watchRanges (rangesOf ([] (const char* path) { return path != nullptr && *path == 0; }));
    // Discards what was counted before, so that the first pair starts from zero.
    takeCounts();
    std::string missed;

    // Testing the total as well as the kind catches double counting: a new that went through
    // malloc would give one newCall and one allocation, a total of 2. Taking the counts also
    // clears them for the next call.
    const auto countedOnce = [] (Kind kind) {
        const auto counts = takeCounts();
        return counts.total() == 1 && counts.of (kind) == 1;
    };

    for (const auto& pair : pairs)
    {
        void* block = nullptr;
        {
            // The scope holds the call alone. The braces close it before the counts are read and
            // before the message string, which may allocate, is extended.
            const Counting counting;
            block = escape (pair.take());
        }

        if (! countedOnce (pair.takerKind))
            missed += std::string (missed.empty() ? "" : ", ") + pair.taker;

        {
            // If the taker returned null, nothing is recorded here and the giver is reported as
            // missed too.
            const Counting counting;
            pair.give (block);
        }

        if (! countedOnce (pair.giverKind))
            missed += std::string (missed.empty() ? "" : ", ") + pair.giver;
    }

    // Outside a scope nothing is counted.
    free (escape (malloc (size)));
    // The host's own ranges are still set at this point, so a call counted by mistake would appear
    // in the total.
    const bool countedOutside = takeCounts().total() != 0;
    // Put back before either throw below, so a failed check leaves the earlier ranges in force.
    watchRanges (saved);

    if (! missed.empty())
        throw HostError ("the heap-call counter did not count exactly one call of: " + missed);

    if (countedOutside)
        throw HostError ("the heap-call counter counted calls made outside a counting scope");

    // The number of calls checked, two for each pair: 21 pairs give 42.
    return (int) std::size (pairs) * 2;
}

} // namespace kvn

// The host program's heap functions. Each records the call, then hands it to the C library.

using kvn::HeapCallCounter;
// Keeps the symbols visible even in a build that hides them by default, as libraries loaded later
// must be able to bind to them.
#define KVN_HOST_HEAP_FUNCTION __attribute__ ((visibility ("default")))

extern "C"
{
// Can run before main and before static constructors; record then finds the thread unarmed and
// returns without touching anything else. The request is recorded before it is made, so one that
// fails counts as well.
KVN_HOST_HEAP_FUNCTION void* malloc (size_t size) noexcept
{
    HeapCallCounter::record (HeapCallCounter::Kind::allocation);
    return __libc_malloc (size);
}

KVN_HOST_HEAP_FUNCTION void* calloc (size_t count, size_t size) noexcept
{
    HeapCallCounter::record (HeapCallCounter::Kind::allocation);
    return __libc_calloc (count, size);
}

// Counts as one allocation whatever it does: take a new block for null, resize in place, or move.
// The release of an old block inside the C library is not counted as a freeCall.
KVN_HOST_HEAP_FUNCTION void* realloc (void* memory, size_t size) noexcept
{
    HeapCallCounter::record (HeapCallCounter::Kind::allocation);
    return __libc_realloc (memory, size);
}

KVN_HOST_HEAP_FUNCTION void* reallocarray (void* memory, size_t count, size_t size) noexcept
{
    HeapCallCounter::record (HeapCallCounter::Kind::allocation);
    size_t bytes = 0;

    // With 64-bit sizes, a count of 2^61 and a size of 16 would multiply to 2^65 and wrap to 0.
    // The overflow is refused instead, and the old block stays valid and with its owner.
    if (__builtin_mul_overflow (count, size, &bytes))
    {
        errno = ENOMEM;
        return nullptr;
    }

    return __libc_realloc (memory, bytes);
}

KVN_HOST_HEAP_FUNCTION void free (void* memory) noexcept
{
    kvn::release (HeapCallCounter::Kind::freeCall, memory);
}

KVN_HOST_HEAP_FUNCTION void* memalign (size_t alignment, size_t size) noexcept
{
    HeapCallCounter::record (HeapCallCounter::Kind::allocation);
    return __libc_memalign (alignment, size);
}

// Uses the same C library function as memalign, so free takes the block back in the usual way.
KVN_HOST_HEAP_FUNCTION void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    HeapCallCounter::record (HeapCallCounter::Kind::allocation);
    return __libc_memalign (alignment, size);
}

// Reports failure by its return value and writes to result only on success. With 8-byte pointers
// an alignment of 4 fails the first test, and 24 fails the second because 24 & 23 is 16. Zero
// passes both and needs the third.
KVN_HOST_HEAP_FUNCTION int posix_memalign (void** result, size_t alignment, size_t size) noexcept
{
    HeapCallCounter::record (HeapCallCounter::Kind::allocation);

    // The alignment must be a power of two and a multiple of the size of a pointer.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
        return EINVAL;

    void* memory = __libc_memalign (alignment, size);

    if (memory == nullptr)
        return ENOMEM;

    *result = memory;
    return 0;
}

KVN_HOST_HEAP_FUNCTION void* valloc (size_t size) noexcept
{
    HeapCallCounter::record (HeapCallCounter::Kind::allocation);
    return __libc_valloc (size);
}

KVN_HOST_HEAP_FUNCTION void* pvalloc (size_t size) noexcept
{
    HeapCallCounter::record (HeapCallCounter::Kind::allocation);
    return __libc_pvalloc (size);
}
}

// Recorded once, outside the retry loop, however often the new handler is asked for room.
KVN_HOST_HEAP_FUNCTION void* operator new (std::size_t size)
{
    HeapCallCounter::record (HeapCallCounter::Kind::newCall);
    return kvn::allocateOrThrow (size);
}

KVN_HOST_HEAP_FUNCTION void* operator new[] (std::size_t size)
{
    HeapCallCounter::record (HeapCallCounter::Kind::newCall);
    return kvn::allocateOrThrow (size);
}

// Runs the same loop, new handler included, and turns its final bad_alloc into null. An exception
// of another type from the handler would end the program, as the function is noexcept.
KVN_HOST_HEAP_FUNCTION void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    HeapCallCounter::record (HeapCallCounter::Kind::newCall);

    try
    {
        return kvn::allocateOrThrow (size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// Does not record, since the form it forwards to does; a record here would count the call twice.
KVN_HOST_HEAP_FUNCTION void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

KVN_HOST_HEAP_FUNCTION void* operator new (std::size_t size, std::align_val_t alignment)
{
    HeapCallCounter::record (HeapCallCounter::Kind::newCall);
    return kvn::allocateOrThrow (size, alignment);
}

KVN_HOST_HEAP_FUNCTION void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    HeapCallCounter::record (HeapCallCounter::Kind::newCall);
    return kvn::allocateOrThrow (size, alignment);
}

KVN_HOST_HEAP_FUNCTION void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    HeapCallCounter::record (HeapCallCounter::Kind::newCall);

    try
    {
        return kvn::allocateOrThrow (size, alignment);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// Leaves the recording to the single-object form, as the unaligned nothrow array form does.
KVN_HOST_HEAP_FUNCTION void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new (size, alignment, tag);
}

KVN_HOST_HEAP_FUNCTION void operator delete (void* memory) noexcept
{
    kvn::release (HeapCallCounter::Kind::deleteCall, memory);
}

KVN_HOST_HEAP_FUNCTION void operator delete[] (void* memory) noexcept
{
    kvn::release (HeapCallCounter::Kind::deleteCall, memory);
}

// The language picks this form when a constructor throws during a nothrow new expression; an
// ordinary delete expression does not reach it.
KVN_HOST_HEAP_FUNCTION void operator delete (void* memory, const std::nothrow_t&) noexcept
{
    kvn::release (HeapCallCounter::Kind::deleteCall, memory);
}

KVN_HOST_HEAP_FUNCTION void operator delete[] (void* memory, const std::nothrow_t&) noexcept
{
    kvn::release (HeapCallCounter::Kind::deleteCall, memory);
}

// The size goes unused, because the C library finds a block's extent from its pointer.
KVN_HOST_HEAP_FUNCTION void operator delete (void* memory, std::size_t) noexcept
{
    kvn::release (HeapCallCounter::Kind::deleteCall, memory);
}

KVN_HOST_HEAP_FUNCTION void operator delete[] (void* memory, std::size_t) noexcept
{
    kvn::release (HeapCallCounter::Kind::deleteCall, memory);
}

// The alignment is not needed: aligned blocks come from __libc_memalign, and __libc_free accepts
// them like others.
KVN_HOST_HEAP_FUNCTION void operator delete (void* memory, std::align_val_t) noexcept
{
    kvn::release (HeapCallCounter::Kind::deleteCall, memory);
}

KVN_HOST_HEAP_FUNCTION void operator delete[] (void* memory, std::align_val_t) noexcept
{
    kvn::release (HeapCallCounter::Kind::deleteCall, memory);
}

KVN_HOST_HEAP_FUNCTION void operator delete (void* memory, std::size_t, std::align_val_t) noexcept
{
    kvn::release (HeapCallCounter::Kind::deleteCall, memory);
}

KVN_HOST_HEAP_FUNCTION void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept
{
    kvn::release (HeapCallCounter::Kind::deleteCall, memory);
}

KVN_HOST_HEAP_FUNCTION void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    kvn::release (HeapCallCounter::Kind::deleteCall, memory);
}

KVN_HOST_HEAP_FUNCTION void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    kvn::release (HeapCallCounter::Kind::deleteCall, memory);
}
